#include <gtest/gtest.h>

#include "fake_window.h"
#include "platform/fake/fake_automation_scripts.h"
#include "platform/fallback_accessibility.h"
#include "platform/linux/front_window.h"
#include "platform/linux/front_window_accessibility.h"
#include "tracking/context_provider_registry.h"
#include "tracking/providers/apple_script_runner.h"
#include "tracking/providers/automation_access.h"

namespace kelto {
namespace {

// On Wayland desktops the compositor's title stands in where the accessibility bus shows
// nothing. A Chromium-family window's title from there never reaches a record: a private
// window looks like any other to the compositor. Other applications keep it.
TEST(FrontWindowTitles, AreNeverABrowsersAndStayOtherApplications) {
    FakeWindow bus;
    bus.accessibility->setTrusted(true);
    bus.closeWindow();
    auto front = std::make_shared<platform::FrontWindowState>();
    FakeRoots roots;
    auto system = std::make_shared<platform::FakeAutomationScripts>();
    auto registry = ContextProviderRegistry::standard(
        ContextOptions{}, roots.resolver, std::make_shared<AutomationAccess>(system),
        std::make_shared<AppleScriptRunner>(system),
        std::make_shared<platform::FallbackAccessibility>(
            bus.accessibility, std::make_shared<platform::FrontWindowAccessibility>(front)));

    for (const char* id : {"chromium", "org.example.Mail"}) {
        SCOPED_TRACE(id);
        platform::FrontWindow window;
        window.window = platform::FrontWindowState::newWindowID();
        window.facts.className = id;
        window.title = "Secret - Chromium";
        front->set(window);
        front->report();
        auto context = registry.context(bus.app(id));
        if (std::string(id) == "chromium") {
            EXPECT_EQ(context, std::nullopt);
        } else {
            ASSERT_TRUE(context);
            EXPECT_EQ(context->windowTitle, "Secret - Chromium");
        }
    }
}

}  // namespace
}  // namespace kelto
