#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <QPointer>
#include <QWidget>

#include "shell/window_router.h"

namespace kelto {
namespace {

TEST(WindowRouterTest, OpensOneWindowPerIdAndRaisesItAgain) {
    WindowRouter router;
    // Counts factory calls, to tell a reused window from a new one.
    int made = 0;
    router.registerWindow(WindowRouter::settings, [&] {
        ++made;
        auto* w = new QWidget;
        // Deleted on close, so after the deferred delete the router must give null for this id.
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    });
    QSignalSpy opened(&router, &WindowRouter::opened);

    QWidget* first = router.open(WindowRouter::settings);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    // A hidden window is shown again and returned, not made anew; opened fires only for the first
    // making.
    first->hide();
    EXPECT_EQ(router.open(WindowRouter::settings), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(made, 1);
    EXPECT_EQ(opened.count(), 1);

    // Closed and deleted: the next open makes a new one.
    first->close();
    // Runs the delete the close queued; until then the widget still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(router.window(WindowRouter::settings), nullptr);
    QWidget* second = router.open(WindowRouter::settings);
    EXPECT_EQ(made, 2);
    delete second;

    EXPECT_EQ(router.open(WindowRouter::onboarding), nullptr);  // nothing registered
    // A factory that gives null makes open give null as well.
    router.registerWindow(WindowRouter::main, [] { return nullptr; });
    EXPECT_EQ(router.open(WindowRouter::main), nullptr);
}

// A held window is made only on release, and only when it was asked for meanwhile.
TEST(WindowRouterTest, AHeldWindowOpensOnReleaseIfItWasAskedFor) {
    WindowRouter router;
    int made = 0;
    router.registerWindow(WindowRouter::main, [&] {
        ++made;
        return new QWidget;
    });
    // Held and released with no open in between: nothing is made.
    router.hold(WindowRouter::main);
    router.release(WindowRouter::main);
    EXPECT_EQ(made, 0);

    router.hold(WindowRouter::main);
    // Opens while held return null and only note the request; two requests still make one window
    // at release.
    EXPECT_EQ(router.open(WindowRouter::main), nullptr);
    EXPECT_EQ(router.open(WindowRouter::main), nullptr);
    EXPECT_EQ(made, 0);
    router.release(WindowRouter::main);
    EXPECT_EQ(made, 1);
    std::unique_ptr<QWidget> window(router.window(WindowRouter::main));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // A second release, with nothing held, makes nothing.
    router.release(WindowRouter::main);
    EXPECT_EQ(made, 1);
}

// While held, a stand-in says why the window waits: asked for before it was set, it shows at
// once; release puts the window in its place. Closed by the user, the stand-in takes the
// opening back.
TEST(WindowRouterTest, AHeldWindowsStandInShowsInItsPlaceUntilRelease) {
    WindowRouter router;
    router.registerWindow(WindowRouter::main, [] { return new QWidget; });
    auto standIn = [] {
        auto* w = new QWidget;
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    };
    router.hold(WindowRouter::main);
    EXPECT_EQ(router.open(WindowRouter::main), nullptr);
    router.setStandIn(WindowRouter::main, standIn);
    QPointer<QWidget> shown = router.standIn(WindowRouter::main);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(router.open(WindowRouter::main), shown.data());
    EXPECT_EQ(router.window(WindowRouter::main), nullptr);
    router.release(WindowRouter::main);
    EXPECT_TRUE(shown.isNull());
    std::unique_ptr<QWidget> window(router.window(WindowRouter::main));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    window.reset();

    // Held but not asked for yet, so setStandIn shows nothing until open is called.
    router.hold(WindowRouter::main);
    router.setStandIn(WindowRouter::main, standIn);
    EXPECT_EQ(router.standIn(WindowRouter::main), nullptr);
    shown = router.open(WindowRouter::main);
    ASSERT_NE(shown, nullptr);
    shown->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
    router.release(WindowRouter::main);
    EXPECT_EQ(router.window(WindowRouter::main), nullptr);
}

// Held while open, a window goes at once, as if the user closed it: one on screen has the
// stand-in in its place and opens again, new, at release; a hidden one stays closed.
TEST(WindowRouterTest, AWindowOpenWhenHeldGoesAndOnScreenComesBackNewAtRelease) {
    for (const bool onScreen : {true, false}) {
        SCOPED_TRACE(onScreen ? "on screen" : "hidden");
        WindowRouter router;
        int made = 0;
        router.registerWindow(WindowRouter::main, [&] {
            ++made;
            auto* w = new QWidget;
            w->setAttribute(Qt::WA_DeleteOnClose);
            return w;
        });
        QPointer<QWidget> first = router.open(WindowRouter::main);
        ASSERT_NE(first, nullptr);
        if (!onScreen) first->hide();

        // Holding closes the open window as a user would: the router forgets it at once, and it is
        // deleted with the deferred deletes.
        router.hold(WindowRouter::main);
        EXPECT_EQ(router.window(WindowRouter::main), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(first.isNull());
        router.setStandIn(WindowRouter::main, [] { return new QWidget; });
        QPointer<QWidget> standIn = router.standIn(WindowRouter::main);
        EXPECT_EQ(standIn != nullptr, onScreen);
        if (standIn) EXPECT_TRUE(standIn->isVisible());

        router.release(WindowRouter::main);
        EXPECT_TRUE(standIn.isNull());
        std::unique_ptr<QWidget> again(router.window(WindowRouter::main));
        EXPECT_EQ(again != nullptr, onScreen);
        if (again) EXPECT_TRUE(again->isVisible());
        // On screen: the first window plus the one made at release; hidden: the first only.
        EXPECT_EQ(made, onScreen ? 2 : 1);
    }
}

TEST(WindowRouterTest, ANewWindowOpensWholeOnScreenAndCtrlWClosesIt) {
    WindowRouter router;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QPoint restored;
    router.registerWindow(WindowRouter::settings, [&] {
        auto* w = new QWidget;
        // Taller and wider than a third of the screen, whatever its size.
        w->resize(screen.width() * 2 / 3, screen.height() * 9 / 10);
        return w;
    });
    router.registerWindow(WindowRouter::main, [&] {
        auto* w = new QWidget;
        // The main factory places its own window; the position it set must survive opening, as the
        // check below reads.
        w->setGeometry(QRect(screen.topLeft() + QPoint(5, 40), QSize(200, 100)));
        restored = w->geometry().topLeft();
        return w;
    });
    for (const QString& id : {WindowRouter::settings, WindowRouter::main}) {
        SCOPED_TRACE(id.toStdString());
        std::unique_ptr<QWidget> window(router.open(id));
        ASSERT_NE(window, nullptr);
        // Whatever size the factory gave, the opened window lies inside the primary screen's
        // available area.
        EXPECT_TRUE(screen.contains(window->geometry()));
        if (id == WindowRouter::main) {
            EXPECT_EQ(window->geometry().topLeft(), restored);
        }
        // Key events go to the active window, so the test waits for it before sending Ctrl+W.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
        // Ctrl+W hides the window; without WA_DeleteOnClose it stays alive, owned by the
        // unique_ptr.
        EXPECT_FALSE(window->isVisible());
    }
}

}  // namespace
}  // namespace kelto
