#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "app/tray.h"
#include "menubar/menu_bar_view.h"
#include "menubar/menu_row.h"
#include "menubar/program_actions.h"
#include "shell/app_state.h"
#include "shell/kit/focus_ring.h"
#include "shell/kit/preferences.h"
#include "shell/window_router.h"
#include "support/app_state_fakes.h"

namespace kelto {
namespace {

// The tray's popup over the program's popover. Keys and clicks go to the popup's window, which
// hands them on as the desktop's would.
class TrayPopover : public ::testing::Test {
protected:
    void SetUp() override {
        for (const QString& id : {WindowRouter::main, WindowRouter::settings}) {
            router.registerWindow(id, [this] {
                windows.push_back(std::make_unique<QWidget>());
                return windows.back().get();
            });
        }
    }
    void TearDown() override {
        if (popup()) popup()->hide();
    }

    QWidget* popup() const { return tray.popover(); }
    bool isOpen() const { return popup() && popup()->isVisible(); }
    // A click on the icon, again until the popup opens: one just after it closed opens nothing.
    bool clickIcon() {
        return QTest::qWaitFor([&] {
            if (!isOpen()) emit tray.icon().activated(QSystemTrayIcon::Trigger);
            return isOpen();
        });
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(popup()->windowHandle(), key, modifiers);
    }
    // The popup's control that has the focus with the ring around it, if any.
    QWidget* shownFocus() const {
        QWidget* focused = QApplication::focusWidget();
        auto* ring = popup()->findChild<kit::FocusRing*>();
        return focused && focused->window() == popup() && ring->target() == focused ? focused
                                                                                   : nullptr;
    }
    // Presses Tab until the row has the focus and shows it; whether it came.
    bool tabTo(const QString& title) {
        auto reached = [&] {
            auto* row = qobject_cast<MenuRow*>(shownFocus());
            return row && row->title() == title;
        };
        for (int i = 0; i < 30 && !reached(); ++i) key(Qt::Key_Tab);
        return reached();
    }
    // The popup's topmost control.
    QWidget* topControl() const {
        QWidget* top = nullptr;
        for (auto* button : popup()->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(popup())) continue;
            if (!top || button->mapTo(popup(), QPoint()).y() < top->mapTo(popup(), QPoint()).y()) {
                top = button;
            }
        }
        return top;
    }

    testing::AppStateFakes fakes;
    AppState state{fakes.platform()};
    WindowRouter router;
    kit::Preferences preferences{fakes.defaults};
    int quits = 0;
    // The windows the rows opened.
    std::vector<std::unique_ptr<QWidget>> windows;
    ProgramActions actions{{.router = router,
                            .preferences = preferences,
                            .updates = &state.updates(),
                            .tracking = state.tracking(),
                            .quit = [this] { ++quits; }}};
    Tray tray{state, actions, {.makePopover = [this] {
                  return new MenuBarView(state, router, preferences, actions);
              }}};
};

// Whichever way it closed, the popup opens again with no focus: Return and Enter press nothing,
// and Tab starts at the top with the ring around the control it reaches.
TEST_F(TrayPopover, ReopenedItHasNoFocusAndTabStartsAtTheTop) {
    struct Case {
        const char* name;
        // The row the focus is on when the popup closes.
        const char* row;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"Escape", "Quit Kelto", [&] { key(Qt::Key_Escape); }},
        {"a click outside", "Settings…",
         [&] { QTest::mouseClick(popup()->windowHandle(), Qt::LeftButton, {}, QPoint(-20, -20)); }},
        {"a click on the icon", "Open Kelto",
         [&] { emit tray.icon().activated(QSystemTrayIcon::Trigger); }},
        {"the row's action", "Settings…", [&] { key(Qt::Key_Return); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(clickIcon());
        ASSERT_TRUE(tabTo(c.row));
        c.close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !isOpen(); }));
        const std::size_t opened = windows.size();

        ASSERT_TRUE(clickIcon());
        EXPECT_EQ(popup()->focusWidget(), nullptr);
        key(Qt::Key_Return);
        key(Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(quits, 0);
        EXPECT_EQ(windows.size(), opened);
        EXPECT_TRUE(isOpen());

        key(Qt::Key_Tab);
        EXPECT_NE(shownFocus(), nullptr);
        EXPECT_EQ(shownFocus(), topControl());
        popup()->hide();
    }
}

}  // namespace
}  // namespace kelto
