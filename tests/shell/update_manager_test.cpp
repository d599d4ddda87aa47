/*
 * Tests the update manager on a fake updater and a fake notifier that record what is done to them:
 * checks asked for, notifications shown and permission requests. With updating on, the manager
 * installs a user driver in the updater. A scheduled update the updater leaves to that driver
 * becomes a pending version and a clickable reminder. Each test then reads the manager's state,
 * its changed signal and the fakes' records.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "platform/fake/fake_notifier.h"
#include "platform/fake/fake_updater.h"
#include "shell/update_manager.h"

namespace kelto {
namespace {

// The id the reminder is posted and clicked under; a click on any other id leads to nothing.
constexpr const char* kReminder = "update-available";

// The notifier stays for a whole test, while a test may swap `updater` for a new one before
// calling make, which reads the member at that moment.
struct Updates : ::testing::Test {
    std::shared_ptr<platform::FakeUpdater> updater = std::make_shared<platform::FakeUpdater>();
    std::shared_ptr<platform::FakeNotifier> notifier = std::make_shared<platform::FakeNotifier>();

    std::unique_ptr<UpdateManager> make(bool startingUpdater = true) {
        return std::make_unique<UpdateManager>(startingUpdater, updater, notifier);
    }
};

TEST_F(Updates, UpdatingIsOnOnlyWhenStartedWithASigningKey) {
    struct Case {
        bool starting;
        bool key;
        bool available;
    };
    // Only started with a signing key is updating available; either flag false turns it off.
    for (const Case& c : {Case{true, true, true}, Case{false, true, false},
                          Case{true, false, false}, Case{false, false, false}}) {
        // A fresh updater per case, so no driver or check count from the case before carries over.
        updater = std::make_shared<platform::FakeUpdater>();
        updater->signingKey = c.key;
        auto manager = make(c.starting);
        EXPECT_EQ(manager->isAvailable(), c.available) << c.starting << c.key;
        // Without updating, the updater never runs and nothing is ever posted.
        EXPECT_EQ(updater->driver != nullptr, c.available);
        // The click is sent even where no reminder was posted, and must bring a check only where
        // updating is available.
        notifier->click(kReminder);
        EXPECT_EQ(updater->checks, c.available ? 1 : 0);
    }
}

TEST_F(Updates, AScheduledUpdateTheUpdaterDoesNotShowBecomesAGentleReminder) {
    auto manager = make();
    auto& driver = *updater->driver;
    // The driver offers gentle reminders and takes over showing a scheduled update only when asked
    // with true.
    EXPECT_TRUE(driver.supportsGentleScheduledUpdateReminders());
    EXPECT_TRUE(driver.shouldHandleShowingScheduledUpdate(true));
    EXPECT_FALSE(driver.shouldHandleShowingScheduledUpdate(false));

    // Not shown by the updater and not asked for by the user, the update becomes pending and a
    // reminder is posted with the version in its title.
    driver.willHandleShowingUpdate(false, "2.0", false);
    EXPECT_EQ(manager->state().pendingUpdateVersion, "2.0");
    ASSERT_EQ(notifier->shown.count(kReminder), 1u);
    EXPECT_EQ(notifier->shown[kReminder].title, "Kelto 2.0 is available");
    EXPECT_EQ(notifier->shown[kReminder].body, "Click to see what's new and install the update.");

    // Clicking it asks for the check that shows the update; its end clears the reminder.
    notifier->click(kReminder);
    // A click on another id changes nothing: after both clicks there is still exactly one check.
    notifier->click("something-else");
    EXPECT_EQ(updater->checks, 1);
    // Each of the two session ends, called through a member pointer, must clear the pending
    // version and its reminder and emit changed exactly once.
    for (auto end : {&platform::UpdaterUserDriver::didReceiveUserAttention,
                     &platform::UpdaterUserDriver::willFinishUpdateSession}) {
        // A new reminder first, so each end has one to clear.
        driver.willHandleShowingUpdate(false, "2.1", false);
        QSignalSpy changed(manager.get(), &UpdateManager::changed);
        (driver.*end)();
        EXPECT_FALSE(manager->state().pendingUpdateVersion);
        EXPECT_TRUE(notifier->shown.empty());
        EXPECT_EQ(changed.count(), 1);
    }
}

TEST_F(Updates, UpdatesTheUpdaterShowsOrTheUserAskedForLeaveNoReminder) {
    auto manager = make();
    // The updater showing the update, the user asking, or both leave no pending version and post
    // nothing.
    for (auto [shownByUpdater, userInitiated] : {std::pair{true, false}, {false, true}, {true, true}}) {
        updater->driver->willHandleShowingUpdate(shownByUpdater, "2.0", userInitiated);
        EXPECT_FALSE(manager->state().pendingUpdateVersion);
        EXPECT_TRUE(notifier->shown.empty());
    }
    // With no reminder posted, the manager never asks for permission to notify.
    EXPECT_EQ(notifier->authorizationRequests, 0);
}

TEST_F(Updates, ARefusedNotificationStillLeavesTheVersionPending) {
    // Permission refused: the version is still kept as pending, and only the notification is left
    // out.
    notifier->allowed = false;
    auto manager = make();
    updater->driver->willHandleShowingUpdate(false, "2.0", false);
    EXPECT_EQ(manager->state().pendingUpdateVersion, "2.0");
    EXPECT_TRUE(notifier->shown.empty());
}

TEST_F(Updates, TheControlsMirrorTheUpdatersOwnState) {
    updater->canCheck = false;
    auto manager = make();
    EXPECT_FALSE(manager->state().canCheckForUpdates);
    QSignalSpy changed(manager.get(), &UpdateManager::changed);
    // The same value set twice emits changed once, so only a real change is passed on.
    updater->setCanCheck(true);
    updater->setCanCheck(true);
    EXPECT_TRUE(manager->state().canCheckForUpdates);
    EXPECT_EQ(changed.count(), 1);

    // The setting reaches the updater, and the manager reports the same value back.
    manager->setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(updater->automaticChecks);
    EXPECT_FALSE(manager->automaticallyChecksForUpdates());
}

TEST(UpdateVersion, ShortVersionAndBuildWithAQuestionMarkForWhatIsMissing) {
    EXPECT_EQ(UpdateManager::versionText("1.4", "57"), "1.4 (57)");
    // Each missing part becomes a question mark on its own.
    EXPECT_EQ(UpdateManager::versionText("1.4", ""), "1.4 (?)");
    EXPECT_EQ(UpdateManager::versionText("", ""), "? (?)");
    // Built with updating off and no notifier; the current version is checked only for its form:
    // two or more dotted numbers, then the build or a question mark in parentheses.
    auto updater = std::make_shared<platform::FakeUpdater>();
    // The project's version and the build it came from.
    EXPECT_THAT(UpdateManager(false, updater, nullptr).currentVersion(),
                ::testing::MatchesRegex(R"([0-9]+(\.[0-9]+)+ \(([0-9]+|\?)\))"));
}

}  // namespace
}  // namespace kelto
