/*
 * Tests the two ways a process's application id is found. launchedDesktopID reads a NUL-separated
 * environment block and takes the desktop file's base name only when the recorded launching pid
 * equals the pid passed in and the path is a .desktop file. scopeApplicationID takes the id from a
 * cgroup line whose unit is app-<launcher>-<id>-<number>.scope, with systemd escapes decoded, and
 * refuses other unit shapes.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/linux/process_application.h"

namespace kelto::platform {
namespace {

using namespace std::string_literals;

TEST(ProcessApplication, TakesTheDesktopFileGLibLaunchedThisProcessFrom) {
    struct Case {
        const char* name;
        std::string environment;
        std::optional<std::string> expected;
    };
    // The s suffix makes each literal a std::string, so the embedded NULs between entries are
    // kept.
    const Case cases[] = {
        {"launched from its desktop file",
         "HOME=/home/a\0GIO_LAUNCHED_DESKTOP_FILE=/usr/share/applications/"
         "org.gnome.Calculator.desktop\0GIO_LAUNCHED_DESKTOP_FILE_PID=42\0"s,
         "org.gnome.Calculator"},
        // A program started from a terminal inherits the terminal's launch.
        {"inherited from the program that started it",
         "GIO_LAUNCHED_DESKTOP_FILE=/usr/share/applications/org.gnome.Console.desktop\0"
         "GIO_LAUNCHED_DESKTOP_FILE_PID=7\0"s,
         std::nullopt},
        {"no launching pid", "GIO_LAUNCHED_DESKTOP_FILE=/a/b.desktop\0"s, std::nullopt},
        {"not a desktop file",
         "GIO_LAUNCHED_DESKTOP_FILE=/usr/bin/evil\0GIO_LAUNCHED_DESKTOP_FILE_PID=42"s,
         std::nullopt},
        {"nothing", ""s, std::nullopt},
    };
    // 42 is the pid compared against GIO_LAUNCHED_DESKTOP_FILE_PID; the inherited case records 7
    // and therefore gives no id.
    for (const auto& c : cases) EXPECT_EQ(launchedDesktopID(c.environment, 42), c.expected) << c.name;
}

TEST(ProcessApplication, ReadsTheApplicationFromItsScope) {
    struct Case {
        const char* name;
        const char* cgroup;
        std::optional<std::string> expected;
    };
    // Only an app- unit ending in a launch number and .scope gives an id, and the escaped byte
    // comes back as the dash the expected id shows.
    const Case cases[] = {
        {"GNOME's scope",
         "0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
         "app-gnome-org.gnome.TextEditor-4711.scope\n",
         "org.gnome.TextEditor"},
        {"systemd's escapes",
         "0::/user.slice/user@1000.service/app.slice/app-gnome-google\\x2dchrome-98.scope\n",
         "google-chrome"},
        {"Flatpak", "0::/user.slice/user@1000.service/app.slice/app-flatpak-org.mozilla.firefox-12.scope\n",
         "org.mozilla.firefox"},
        {"a terminal's shell", "0::/user.slice/user@1000.service/app.slice/vte-spawn-1234.scope\n",
         std::nullopt},
        {"no launch number", "0::/app.slice/app-gnome-foo.scope\n", std::nullopt},
        {"a service", "0::/user.slice/user@1000.service/app.slice/app-gnome-foo-3.service\n",
         std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(scopeApplicationID(c.cgroup), c.expected) << c.name;
}

}  // namespace
}  // namespace kelto::platform
