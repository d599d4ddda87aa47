#include <gtest/gtest.h>

#include <QTest>

#include "platform/linux/front_window.h"
#include "platform/linux/front_window_accessibility.h"
#include "platform/linux/last_input_clock.h"
#include "platform/linux/session_probe.h"
#include "platform/linux/wayland_monitor.h"
#include "platform/qt_application.h"
#include "support/sway_desktop.h"

namespace kelto::platform {
namespace {

std::optional<std::string> titleOf(const std::optional<FrontWindow>& window) {
    return window ? window->title : std::nullopt;
}

// Sway's toplevel list and idle protocol, read without ever waiting on the compositor: the
// front window follows the focus, a window that came to the front since the workspace's report
// lends its title to nobody, the idle clock counts from the last input, and a compositor that
// goes away leaves no front window behind.
TEST(WaylandMonitor, FollowsSwaysFrontWindowAndIdleTime) {
    kelto::testing::qtApplication();
    kelto::testing::SwayDesktop desktop;
    if (!desktop.ready()) GTEST_SKIP() << desktop.problem();
    kelto::testing::ScopedEnvironment session(desktop.variables());

    auto globals = advertisedWaylandGlobals(std::chrono::seconds(5));
    ASSERT_TRUE(globals);
    EXPECT_TRUE(globals->contains("zwlr_foreign_toplevel_manager_v1"));
    ASSERT_TRUE(globals->contains("org_kde_kwin_idle"));

    auto front = std::make_shared<FrontWindowState>();
    auto clock = std::make_shared<LastInputClock>();
    WaylandMonitor monitor(front, IdleSource::kdeIdle, clock);
    ASSERT_TRUE(monitor.isConnected());
    FrontWindowAccessibility titles(front);
    auto reportedTitle = [&] {
        auto window = titles.application(0, 1.0f)->attribute(attribute::focusedWindow);
        if (!window) return std::optional<std::string>();
        auto element = std::get<AccessibilityElementRef>(window->data);
        EXPECT_EQ(element->source(), ElementSource::windowSystem);
        auto title = element->attribute(attribute::title);
        return title ? std::optional(std::get<std::string>(title->data)) : std::nullopt;
    };

    desktop.launch({"foot", "--app-id=org.example.Notes", "--title=Shopping list", "--", "sleep",
                    "600"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return titleOf(front->current()) == "Shopping list"; },
                                20000));
    EXPECT_EQ(front->current()->facts.className, "org.example.Notes");
    EXPECT_EQ(front->report()->title, "Shopping list");
    EXPECT_EQ(reportedTitle(), "Shopping list");

    desktop.launch({"foot", "--title=Build log", "--", "sleep", "600"});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return titleOf(front->current()) == "Build log"; }, 20000));
    EXPECT_EQ(front->current()->facts.className, "foot");
    // Reported was the first window: the second one's title is not its.
    EXPECT_EQ(reportedTitle(), std::nullopt);
    front->report();
    EXPECT_EQ(reportedTitle(), "Build log");

    // A headless compositor has no input devices: the user is away from the start, until a
    // virtual keyboard types.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock->secondsSinceLastInput() >= 1.0; }, 20000));
    if (kelto::testing::findProgram("wtype")) {
        desktop.launch({"wtype", "x"});
        EXPECT_TRUE(QTest::qWaitFor([&] { return clock->secondsSinceLastInput() < 1.0; }, 20000));
    }

    desktop.endCompositor();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !monitor.isConnected(); }, 20000));
    EXPECT_EQ(front->current(), std::nullopt);
    EXPECT_EQ(clock->secondsSinceLastInput(), 0.0);
}

}  // namespace
}  // namespace kelto::platform
