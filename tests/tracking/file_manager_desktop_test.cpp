#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "context_printer.h"
#include "platform/linux/desktop_accessibility.h"
#include "platform/linux/linux_automation_scripts.h"
#include "platform/linux/x11_display.h"
#include "support/child_program.h"
#include "support/desktop_fixture.h"
#include "support/file_contents.h"
#include "support/scoped_environment.h"
#include "tracking/context_provider_registry.h"
#include "tracking/project_root_resolver.h"
#include "tracking/providers/apple_script_runner.h"
#include "tracking/providers/automation_access.h"

namespace kelto {
namespace {

using testing::DesktopFixture;

// A file manager with a window on each of two folders, read as the running program reads it:
// the accessibility bus, and the X11 window system for what the bus does not say.
TEST(FileManagerDesktop, AWindowJustInFrontIsReadAsItselfNeverAsTheOneActiveBefore) {
    DesktopFixture desktop({.tray = false, .accessibilityBus = true, .processBus = true});
    if (!desktop.ready()) GTEST_SKIP() << desktop.problem();
    if (!testing::findProgram("xmessage")) GTEST_SKIP() << "xmessage is not installed";
    testing::ScopedEnvironment onDesktop(desktop.variables());
    ASSERT_TRUE(desktop.switchAccessibilityOn());
    const auto home = desktop.folder();
    std::filesystem::create_directories(home / "Alpha");
    std::filesystem::create_directories(home / "Beta");
    auto display = platform::X11Display::open();
    ASSERT_TRUE(display);
    ProjectRootResolver roots(home.string());
    auto scripts = std::make_shared<platform::LinuxAutomationScripts>();
    const auto registry = ContextProviderRegistry::standard(
        ContextOptions{}, roots, std::make_shared<AutomationAccess>(scripts),
        std::make_shared<AppleScriptRunner>(scripts), platform::desktopAccessibility(display));

    desktop.launch({"xmessage", "another program"});
    const auto said = home / "file-manager.out";
    const auto& files = desktop.launch(
        {KELTO_STAND_IN_FILE_MANAGER, (home / "Alpha").string(), (home / "Beta").string()},
        {"HOME=" + home.string(), "GSETTINGS_BACKEND=memory"}, said);
    // Whether the file manager's window on `folder` last said it let go of the keyboard.
    const auto letGo = [&](const std::string& folder) {
        std::istringstream lines(testing::fileContents(said));
        std::string line, last;
        while (std::getline(lines, line)) {
            if (line.ends_with(" " + (home / folder).string())) last = line;
        }
        return last.starts_with("inactive ");
    };
    std::vector<unsigned long> alpha, beta, other;
    ASSERT_TRUE(testing::waitUntil([&] {
        alpha = desktop.search({"--onlyvisible", "--name", "^Alpha - File Manager$"});
        beta = desktop.search({"--onlyvisible", "--name", "^Beta - File Manager$"});
        other = desktop.search({"--onlyvisible", "--classname", "xmessage"});
        return !alpha.empty() && !beta.empty() && !other.empty();
    }));
    const AppIdentity app{files.pid(), "thunar", "Thunar"};
    const auto folderRead = [&](const std::string& folder) {
        std::optional<ActivityContext> context;
        testing::waitUntil([&] {
            context = registry.context(app);
            return context && context->value == folder;
        });
        return context;
    };

    SCOPED_TRACE("the window the file manager has active");
    ASSERT_TRUE(desktop.xdotool({"windowactivate", "--sync", std::to_string(alpha.front())}));
    auto context = folderRead("~/Alpha");
    ASSERT_TRUE(context);
    EXPECT_EQ(context->type, ContextType::folder);
    EXPECT_EQ(context->windowTitle, "Alpha - File Manager");

    SCOPED_TRACE("another program in front");
    ASSERT_TRUE(desktop.xdotool({"windowactivate", "--sync", std::to_string(other.front())}));
    ASSERT_TRUE(testing::waitUntil([&] { return letGo("Alpha"); }));
    EXPECT_EQ(registry.context(app), std::nullopt);

    // The moment a window comes to the front: the window manager has made it the active
    // window, and the file manager has not yet taken the keyboard, so none of its windows is
    // active on the bus.
    SCOPED_TRACE("the other folder's window just in front");
    std::ostringstream id;
    id << "0x" << std::hex << beta.front();
    ASSERT_TRUE(testing::outputOf({"xprop", "-root", "-f", "_NET_ACTIVE_WINDOW", "32x", "-set",
                                   "_NET_ACTIVE_WINDOW", id.str()},
                                  desktop.environment()));
    ASSERT_EQ(display->activeWindow(), beta.front());
    // A read that runs out of its time while cores are scarce gives the window system's title
    // alone: the first folder read is the one that counts.
    ASSERT_TRUE(testing::waitUntil([&] {
        context = registry.context(app);
        return context && context->type == ContextType::folder;
    }));
    EXPECT_EQ(context->value, "~/Beta");
    EXPECT_EQ(context->windowTitle, "Beta - File Manager");
}

}  // namespace
}  // namespace kelto
