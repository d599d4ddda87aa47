/*
 * Runs the desktop's accessibility bus launcher on a private session bus and checks that
 * `platform::AccessibilityBus` learns the bus's IsEnabled switch from its change notifications
 * rather than by asking on each read. The fixture starts the daemon, points the environment at it,
 * starts the launcher with throwaway settings and waits for it to own its bus name. Tests skip
 * when any of that is unavailable. Changes are made from outside with dbus-send, and the launcher
 * is frozen with SIGSTOP to show that reads no longer depend on it.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbus_daemon.h"
#include "platform/linux/accessibility_bus.h"
#include "support/child_program.h"
#include "support/scoped_environment.h"

namespace kelto {
namespace {

using testing::ChildProgram;
using testing::outputOf;
using testing::waitUntil;

constexpr const char* kLauncher = "/usr/libexec/at-spi-bus-launcher";

// The desktop's own launcher of the accessibility bus on a private session bus, with a
// forgetful settings store of its own.
struct LauncherOnABus : ::testing::Test {
    testing::DBusDaemon daemon;
    std::filesystem::path home;
    std::optional<testing::ScopedEnvironment> onBus;
    std::unique_ptr<ChildProgram> launcher;

    void SetUp() override {
        if (daemon.address().empty()) GTEST_SKIP() << daemon.problem();
        if (!std::filesystem::exists(kLauncher)) GTEST_SKIP() << "no at-spi-bus-launcher";
        // A folder name per process keeps concurrent test programs from sharing settings files.
        home = std::filesystem::temp_directory_path() /
               ("kelto-a11y-switch-" + std::to_string(getpid()));
        std::filesystem::create_directories(home);
        // Set for the whole test so the launcher, dbus-send and the class under test all reach the
        // private bus; DISPLAY is unset for as long.
        onBus.emplace(testing::ScopedEnvironment::Values{
            {"DBUS_SESSION_BUS_ADDRESS", daemon.address()}, {"DISPLAY", std::nullopt}});
        launcher = std::make_unique<ChildProgram>(
            std::vector<std::string>{kLauncher},
            testing::environmentWith({"GSETTINGS_BACKEND=memory", "HOME=" + home.string(),
                                      "XDG_CONFIG_HOME=" + (home / "config").string()}));
        // Ownership of the bus name is the sign that the launcher is ready; until then the switch
        // could not be set.
        if (!waitUntil([&] { return hasOwner(); })) GTEST_SKIP() << "the launcher did not start";
    }

    void TearDown() override {
        // A launcher left stopped by a failed step is resumed first, so ending it is not held up
        // by a stopped process.
        if (launcher) launcher->signal(SIGCONT);
        launcher.reset();
        onBus.reset();
        // The error_code overload reports failure instead of throwing, so a folder that cannot be
        // removed does not fail the teardown.
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }

    bool hasOwner() const {
        auto output = outputOf({"dbus-send", "--session", "--print-reply",
                                "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"},
                               testing::environmentWith({}));
        // A call that fails yields no output and so counts as no owner.
        return output && output->find("boolean true") != std::string::npos;
    }

    // Another program moves the switch, as a desktop's settings do.
    bool switchTo(bool on) const {
        // Success means only that dbus-send printed a reply.
        return outputOf({"dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                         "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                         "string:org.a11y.Status", "string:IsEnabled",
                         std::string("variant:boolean:") + (on ? "true" : "false")},
                        testing::environmentWith({}))
            .has_value();
    }
};

TEST_F(LauncherOnABus, TheSwitchIsFollowedThroughItsChangesNotAskedAtEveryRead) {
    platform::AccessibilityBus bus(0.5);
    // A fresh launcher with in-memory settings starts with the switch off.
    EXPECT_EQ(bus.isEnabled(), false);

    ASSERT_TRUE(switchTo(true));
    // The change reaches the object asynchronously, so the read is retried until it matches or
    // waitUntil gives up.
    EXPECT_TRUE(waitUntil([&] { return bus.isEnabled() == true; }));

    // Nothing changed since: reads take what is known, even from a launcher that no longer
    // answers, instead of waiting for it.
    ASSERT_TRUE(launcher->signal(SIGSTOP));
    // With the launcher stopped, a read that asked it would block; each of these must return the
    // last value learned.
    for (int read = 0; read < 5; ++read) EXPECT_EQ(bus.isEnabled(), true) << "read " << read;
    // Resumed before the next Set, which a stopped launcher could not answer.
    ASSERT_TRUE(launcher->signal(SIGCONT));

    ASSERT_TRUE(switchTo(false));
    EXPECT_TRUE(waitUntil([&] { return bus.isEnabled() == false; }));

    // Switched on by this program: the next read knows it.
    EXPECT_TRUE(bus.enable());
    EXPECT_EQ(bus.isEnabled(), true);
}

}  // namespace
}  // namespace kelto
