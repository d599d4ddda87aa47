#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QWidget>

#include "shell/window_router.h"

namespace kelto {
namespace {

TEST(WindowRouterTest, OpensOneWindowPerIdAndRaisesItAgain) {
    WindowRouter router;
    int made = 0;
    router.registerWindow(WindowRouter::settings, [&] {
        ++made;
        auto* w = new QWidget;
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    });
    QSignalSpy opened(&router, &WindowRouter::opened);

    QWidget* first = router.open(WindowRouter::settings);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    first->hide();
    EXPECT_EQ(router.open(WindowRouter::settings), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(made, 1);
    EXPECT_EQ(opened.count(), 1);

    // Closed and deleted: the next open makes a new one.
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(router.window(WindowRouter::settings), nullptr);
    QWidget* second = router.open(WindowRouter::settings);
    EXPECT_EQ(made, 2);
    delete second;

    EXPECT_EQ(router.open(WindowRouter::onboarding), nullptr);  // nothing registered
    router.registerWindow(WindowRouter::main, [] { return nullptr; });
    EXPECT_EQ(router.open(WindowRouter::main), nullptr);
}

}  // namespace
}  // namespace kelto
