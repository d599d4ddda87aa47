#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "shell/kit/focus_ring.h"

namespace kelto::testing {

// Presses Tab in `window` until the focus comes back round, checking at each stop that the
// window's focus ring is around the focused control; the controls reached, from `first` (from
// where the focus was when `first` is not among them).
inline std::vector<QWidget*> tabRound(QWidget& window, const QWidget* first, int most = 200) {
    auto* ring = window.findChild<kit::FocusRing*>();
    EXPECT_NE(ring, nullptr);
    std::vector<QWidget*> reached;
    for (int i = 0; i < most; ++i) {
        QWidget* from = QApplication::focusWidget();
        QTest::keyClick(from ? from : &window, Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        if (!focused) {
            ADD_FAILURE() << "Tab left nothing focused";
            break;
        }
        if (ring) {
            EXPECT_EQ(ring->target(), focused) << focused->metaObject()->className();
        }
        if (!reached.empty() && focused == reached.front()) break;
        reached.push_back(focused);
    }
    const auto at = std::find(reached.begin(), reached.end(), first);
    std::rotate(reached.begin(), at == reached.end() ? reached.begin() : at, reached.end());
    return reached;
}

}  // namespace kelto::testing
