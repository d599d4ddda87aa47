/*
 * Tests `DesktopEventSource`, which forwards a login manager's system events and adds lock and
 * unlock from screen savers on the session bus, and display sleep from a polled power query. A
 * private bus carries ActiveChanged signals sent from a separate connection. A fake source plays
 * the login manager, and the fixture's `asleep_` is what the power query returns. Each emitted
 * signal is recorded by name, and the tests compare the recorded sequence after waiting for it.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

#include "bus_connection.h"
#include "dbus_daemon.h"
#include "platform/fake/fake_system_event_source.h"
#include "platform/linux/desktop_event_source.h"
#include "qt_application.h"

namespace kelto::platform {
namespace {

// A session bus on which screen savers announce themselves, a login manager played by hand and
// a display whose sleep the test sets.
class DesktopEventSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        kelto::testing::qtApplication();
        if (daemon_.address().empty()) GTEST_SKIP() << daemon_.problem();
        // Separately named connections, so the signals come from a sender other than the source's
        // own connection.
        saver_ = kelto::testing::ownConnection(daemon_.address(), QStringLiteral("screen-saver"));
        base_ = new FakeSystemEventSource;
        source_ = std::make_unique<DesktopEventSource>(
            base_, kelto::testing::ownConnection(daemon_.address(), QStringLiteral("kelto")),
            [this] { return asleep_; }, 10);
        using S = SystemEventSource;
        // Each handler appends the signal's name, so `events_` holds the order of arrival.
        auto note = [this](const char* name) { return [this, name] { events_.push_back(name); }; };
        QObject::connect(source_.get(), &S::willSleep, note("willSleep"));
        QObject::connect(source_.get(), &S::screenIsLocked, note("locked"));
        QObject::connect(source_.get(), &S::screenIsUnlocked, note("unlocked"));
        QObject::connect(source_.get(), &S::screensDidSleep, note("displaysSleep"));
        QObject::connect(source_.get(), &S::screensDidWake, note("displaysWake"));
        QObject::connect(source_.get(), &S::sessionDidResignActive, note("inactive"));
    }
    void TearDown() override {
        // The source is destroyed here, before the fixture's later members go, so the `asleep_`
        // its query reads and the bus still exist.
        source_.reset();
    }

    void screenSaver(const char* path, const char* interface, bool active) {
        auto signal = QDBusMessage::createSignal(QString::fromLatin1(path),
                                                 QString::fromLatin1(interface),
                                                 QStringLiteral("ActiveChanged"));
        signal << active;
        saver_.send(signal);
    }
    // Waits until `n` events have come; more would show up in the comparison after it.
    void waitForEvents(std::size_t n) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return events_.size() >= n; }, 10000));
        QTest::qWait(50);
    }

    kelto::testing::DBusDaemon daemon_;
    QDBusConnection saver_{QString()};
    FakeSystemEventSource* base_ = nullptr;
    std::unique_ptr<DesktopEventSource> source_;
    std::optional<bool> asleep_ = false;
    std::vector<std::string> events_;
};

TEST_F(DesktopEventSourceTest, ALockFromAnySourceHoldsUntilTheLastOneLetsGo) {
    // The login manager's own events pass through.
    emit base_->willSleep();
    emit base_->sessionDidResignActive();
    screenSaver("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", true);
    waitForEvents(3);
    // A login-manager lock while the screen saver already locks adds no second locked event, and
    // clearing the saver then leaves the lock held by the login manager.
    emit base_->screenIsLocked();
    screenSaver("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", false);
    // A false on a different path changes nothing either, so after 100 ms there are still three
    // events.
    screenSaver("/ScreenSaver", "org.freedesktop.ScreenSaver", false);
    QTest::qWait(100);
    EXPECT_EQ(events_, (std::vector<std::string>{"willSleep", "inactive", "locked"}));
    // An unlock from the login manager now releases the last lock and gives the fourth event.
    emit base_->screenIsUnlocked();
    // Another desktop's screen saver, on its own path.
    screenSaver("/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", true);
    // The right path with another interface is ignored, so only the third signal below ends this
    // lock.
    screenSaver("/org/gnome/ScreenSaver", "org.example.Other", false);
    waitForEvents(5);
    screenSaver("/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", false);
    waitForEvents(6);
    EXPECT_EQ(events_, (std::vector<std::string>{"willSleep", "inactive", "locked", "unlocked",
                                                 "locked", "unlocked"}));
}

TEST_F(DesktopEventSourceTest, DisplaySleepFollowsTheDisplaysPowerState) {
    // The display state is polled, so the change shows up at some later poll without any signal
    // being sent.
    asleep_ = true;
    waitForEvents(1);
    asleep_ = std::nullopt;  // a display that stops answering changes nothing
    QTest::qWait(50);
    // Only the move from asleep back to awake gives displaysWake; the unknown state in between
    // produced nothing.
    asleep_ = false;
    waitForEvents(2);
    EXPECT_EQ(events_, (std::vector<std::string>{"displaysSleep", "displaysWake"}));
}

}  // namespace
}  // namespace kelto::platform
