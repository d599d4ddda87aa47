/*
 * Tests the permissions manager against fake accessibility, automation scripts and privacy
 * settings, and once against a real desktop's accessibility bus. A switchable accessibility fake
 * counts trust reads, and how many of them ran on the thread that built it. It can also block each
 * read on a shared future, so tests can show where readings run and what happens to one still in
 * flight. The fixture's clock is a plain member that the manager reads through its environment, so
 * tests move time by assigning to it. Helpers wait for the refreshed signal, because every reading
 * finishes asynchronously.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/fake/fake_accessibility.h"
#include "platform/fake/fake_automation_scripts.h"
#include "platform/fake/fake_privacy_settings.h"
#include "platform/linux/atspi_accessibility.h"
#include "shell/kit/background_pool.h"
#include "shell/permissions_manager.h"
#include "support/desktop_fixture.h"
#include "support/scoped_environment.h"

namespace kelto {
namespace {

// Upper bound for every signal wait and for each held read, so a stuck reading fails the test
// instead of hanging it.
constexpr int kPatienceMs = 30000;

// Trust that the user switches on when asked, with a count of reads and of those made on the
// thread that made it; reads may be held back until released.
class SwitchableAccessibility : public platform::FakeAccessibility {
public:
    // The read is counted before it is held. A held read waits up to kPatienceMs and then returns
    // the fake's trust whether or not it was released.
    bool isProcessTrusted() const override {
        ++reads;
        if (std::this_thread::get_id() == madeOn) ++readsOnMakingThread;
        if (held) held->wait_for(std::chrono::milliseconds(kPatienceMs));
        return FakeAccessibility::isProcessTrusted();
    }
    bool requestProcessTrust() const override {
        // When grantsWhenAsked is set, trust is switched on before the read, so the request's own
        // read already returns true. The const_cast is needed because the override is const.
        if (grantsWhenAsked) const_cast<SwitchableAccessibility*>(this)->setTrusted(true);
        return isProcessTrusted();
    }
    bool grantsWhenAsked = false;
    mutable std::atomic<int> reads{0};
    mutable std::atomic<int> readsOnMakingThread{0};
    // Empty means reads return at once. Setting it before a read is made blocks that read until
    // the promise is fulfilled.
    std::optional<std::shared_future<void>> held;
    // Recorded at construction, which happens on the test's thread.
    const std::thread::id madeOn = std::this_thread::get_id();
};

struct Permissions : ::testing::Test {
    std::shared_ptr<SwitchableAccessibility> accessibility =
        std::make_shared<SwitchableAccessibility>();
    std::shared_ptr<platform::FakeAutomationScripts> scripts =
        std::make_shared<platform::FakeAutomationScripts>();
    std::shared_ptr<platform::FakePrivacySettings> settings =
        std::make_shared<platform::FakePrivacySettings>();
    // makeUnread's clock captures this, so later assignments to now are what the manager reads.
    Date now = dateFromSecondsSince1970(1'000'000);

    // Returns before the first reading arrives, so trust is unknown until then. The default
    // install check reports nothing installed.
    std::unique_ptr<PermissionsManager> makeUnread(
        std::function<bool(const std::string&)> isInstalled = [](const std::string&) {
            return false;
        }) {
        return std::make_unique<PermissionsManager>(
            std::make_shared<AutomationAccess>(scripts),
            PermissionsManager::System{accessibility, settings, std::move(isInstalled)},
            kit::Environment{.now = [this] { return now; }});
    }

    // A manager after its first reading.
    std::unique_ptr<PermissionsManager> make(std::function<bool(const std::string&)> isInstalled =
                                                 [](const std::string&) { return false; }) {
        auto manager = makeUnread(std::move(isInstalled));
        QSignalSpy first(manager.get(), &PermissionsManager::refreshed);
        EXPECT_TRUE(first.wait(kPatienceMs));
        return manager;
    }

    // Lets the requests on their way arrive.
    static void settle() {
        // Waits for pool work to end, then processes events so the queued results are delivered on
        // this thread.
        kit::backgroundPool().waitForDone();
        QCoreApplication::processEvents();
    }

    static void refresh(PermissionsManager& manager) {
        QSignalSpy done(&manager, &PermissionsManager::refreshed);
        manager.refresh();
        ASSERT_TRUE(done.wait(kPatienceMs));
    }
};

TEST_F(Permissions, TheRelaunchIsSuggestedFromTenSecondsAfterTheFirstUntrustedRequest) {
    struct Case {
        bool trusted;
        std::optional<double> requestedSecondsAgo;
        bool suggests;
    };
    // The bound is inclusive: 9.9 seconds does not suggest and 10.0 does. Trusted never suggests,
    // even after 60 seconds, and without a request time there is never a suggestion.
    const Case cases[] = {
        {false, std::nullopt, false}, {true, 60.0, false}, {false, 9.9, false},
        {false, 10.0, true},          {false, 15.0, true},
    };
    for (const auto& c : cases) {
        std::optional<Date> requestedAt;
        if (c.requestedSecondsAgo) requestedAt = now - *c.requestedSecondsAgo;
        EXPECT_EQ(PermissionsManager::shouldSuggestRelaunch(c.trusted, requestedAt, now),
                  c.suggests)
            << c.trusted << " " << c.requestedSecondsAgo.value_or(-1);
    }
}

// The first request is at requested and a second one at +5. The hint appears at +10, so the time
// is measured from the first request; measured from the second, +10 would be only 5 seconds.
TEST_F(Permissions, RefreshesFollowTheTrustAndTheFirstRequestTime) {
    accessibility->setTrusted(false);
    auto manager = make();
    EXPECT_EQ(manager->state().accessibilityTrusted, false);
    EXPECT_EQ(manager->pollInterval(), PermissionsManager::kUntrustedPollMs);

    const Date requested = now;
    manager->requestAccessibility();
    now = requested + 5.0;
    // A second request keeps the first time.
    manager->requestAccessibility();
    settle();
    now = requested + 9.0;
    refresh(*manager);
    EXPECT_FALSE(manager->state().suggestsRelaunch);
    now = requested + 10.0;
    refresh(*manager);
    EXPECT_TRUE(manager->state().suggestsRelaunch);

    // The user switches it on: the hint goes at the same refresh and polling slows down.
    accessibility->setTrusted(true);
    QSignalSpy changed(manager.get(), &PermissionsManager::changed);
    refresh(*manager);
    EXPECT_EQ(manager->state().accessibilityTrusted, true);
    EXPECT_FALSE(manager->state().suggestsRelaunch);
    // Trust turning on and the hint going away arrive in a single changed signal.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(manager->pollInterval(), PermissionsManager::kTrustedPollMs);

    // A refresh that finds nothing new tells nobody.
    refresh(*manager);
    EXPECT_EQ(changed.count(), 1);
}

// The desktop may be slow to answer: the program's thread never waits for it, and a refresh
// asked for while a reading is on its way reads again after it.
TEST_F(Permissions, TheFirstReadingIsMadeOffTheThreadAndALaterRefreshIsNotLost) {
    // The first reading is held. A refresh asked for meanwhile must lead to a second reading after
    // it, giving two refreshed signals and two reads, neither on the test's thread. The spy is
    // made before release, so it counts both.
    std::promise<void> release;
    accessibility->held = release.get_future().share();
    auto manager = makeUnread();
    // Not known before the answer: nobody is asked, nothing says it is allowed.
    EXPECT_EQ(manager->state().accessibilityTrusted, std::nullopt);
    EXPECT_EQ(manager->pollInterval(), PermissionsManager::kUntrustedPollMs);
    accessibility->setTrusted(false);
    manager->refresh();
    QSignalSpy refreshed(manager.get(), &PermissionsManager::refreshed);
    release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed.count() == 2; }, kPatienceMs));
    EXPECT_EQ(manager->state().accessibilityTrusted, false);
    EXPECT_EQ(accessibility->reads.load(), 2);
    EXPECT_EQ(accessibility->readsOnMakingThread.load(), 0);
}

TEST_F(Permissions, ARequestThatSwitchesTheAccessOnIsSeenAtOnce) {
    accessibility->setTrusted(false);
    // The request's own read sees trust switched on, so changed comes without any refresh.
    accessibility->grantsWhenAsked = true;
    auto manager = make();
    QSignalSpy changed(manager.get(), &PermissionsManager::changed);
    manager->requestAccessibility();
    ASSERT_TRUE(changed.wait(kPatienceMs));
    EXPECT_EQ(manager->state().accessibilityTrusted, true);
}

// Both ids have permission in the scripts fake, but only the install check decides the target
// list. With nothing installed there are no targets and the status is unknown. With only the first
// id installed there is one target, named by the manager's own list, and the second id's
// permission is never checked.
TEST_F(Permissions, OnlyInstalledTargetsAreReadAndAPromptAnswerLastsUntilTheNextRefresh) {
    scripts->setPermission("com.apple.finder", platform::AutomationScripts::kGranted);
    scripts->setPermission("com.googlecode.iterm2", platform::AutomationScripts::kGranted);
    auto none = make();
    EXPECT_TRUE(none->automationTargets().empty());
    refresh(*none);
    EXPECT_TRUE(none->state().automation.empty());
    EXPECT_EQ(none->automationStatus("com.apple.finder"), AutomationPermission::unknown);

    auto finderOnly = make([](const std::string& id) { return id == "com.apple.finder"; });
    ASSERT_EQ(finderOnly->automationTargets().size(), 1u);
    EXPECT_EQ(finderOnly->automationTargets()[0].name, "Finder");
    refresh(*finderOnly);
    EXPECT_EQ(finderOnly->automationStatus("com.apple.finder"), AutomationPermission::granted);
    EXPECT_EQ(scripts->permissionChecks("com.googlecode.iterm2"), 0);

    // A target outside the list: its answer is kept, and notified, until the map is read anew.
    QSignalSpy changed(finderOnly.get(), &PermissionsManager::changed);
    // This id is not in the target list. The request's answer is appNotRunning, reported through
    // changed, and the next refresh resets it to unknown.
    finderOnly->requestAutomation("org.example.Other");
    ASSERT_TRUE(changed.wait(kPatienceMs));
    EXPECT_EQ(finderOnly->automationStatus("org.example.Other"),
              AutomationPermission::appNotRunning);
    refresh(*finderOnly);
    EXPECT_EQ(finderOnly->automationStatus("org.example.Other"), AutomationPermission::unknown);
}

// The second startMonitoring adds no reading; the first polls once at once. A read is then held,
// the manager is destroyed while it is blocked, and the read is released. The count stays at
// before + 2, so no further reading starts after the manager is gone.
TEST_F(Permissions, MonitoringStartsOncePollsAtOnceAndEndsWithTheManager) {
    auto manager = make();
    const int before = accessibility->reads.load();
    QSignalSpy refreshed(manager.get(), &PermissionsManager::refreshed);
    manager->startMonitoring();
    manager->startMonitoring();
    ASSERT_TRUE(refreshed.wait(kPatienceMs));
    EXPECT_EQ(accessibility->reads.load(), before + 1);
    EXPECT_TRUE(manager->isMonitoring());
    // A reading still on its way when the manager goes is dropped, not delivered to it: it is
    // held until the manager is gone, and ends after.
    std::promise<void> release;
    accessibility->held = release.get_future().share();
    manager->refresh();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return accessibility->reads.load() == before + 2; }, kPatienceMs));
    manager.reset();
    release.set_value();
    kit::backgroundPool().waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(accessibility->reads.load(), before + 2);
}

// Opening returns true while the fake's opens is on and false once it is off. Both panes are
// recorded as asked either way.
TEST_F(Permissions, SettingsOpenOnlyWhereTheDesktopHasThem) {
    auto manager = make();
    EXPECT_TRUE(manager->openAccessibilitySettings());
    settings->opens = false;
    EXPECT_FALSE(manager->openAutomationSettings());
    EXPECT_EQ(settings->opened, (std::vector{platform::PrivacySettings::Pane::accessibility,
                                             platform::PrivacySettings::Pane::automation}));
}

// The Linux trust on a real desktop: the accessibility bus starts switched off, and a request
// switches it on.
TEST(PermissionsOnTheDesktop, ARequestSwitchesTheAccessibilityBusOn) {
    // Skipped when no desktop with an accessibility bus can be started. The scoped variable points
    // the session bus at the fixture's bus, so the AT-SPI accessibility talks to it.
    testing::DesktopFixture desktop({.tray = false, .accessibilityBus = true});
    if (!desktop.ready()) GTEST_SKIP() << desktop.problem();
    testing::ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", desktop.busAddress());
    auto accessibility = std::make_shared<platform::AtspiAccessibility>();
    PermissionsManager manager(
        std::make_shared<AutomationAccess>(std::make_shared<platform::FakeAutomationScripts>()),
        {accessibility, nullptr, [](const std::string&) { return false; }});
    QSignalSpy read(&manager, &PermissionsManager::refreshed);
    ASSERT_TRUE(read.wait(kPatienceMs));
    ASSERT_EQ(manager.state().accessibilityTrusted, false);

    QSignalSpy changed(&manager, &PermissionsManager::changed);
    manager.requestAccessibility();
    ASSERT_TRUE(changed.wait(kPatienceMs));
    EXPECT_EQ(manager.state().accessibilityTrusted, true);
    EXPECT_FALSE(manager.openAccessibilitySettings());
}

}  // namespace
}  // namespace kelto
