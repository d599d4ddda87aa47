#include <gtest/gtest.h>

#include <QLabel>
#include <QScreen>
#include <QMessageBox>
#include <QWidget>

#include "shell/kit/dialog_presenter.h"

namespace kelto::kit {
namespace {

TEST(DialogPresenterTest, ConfirmationsAnswerThroughTheirCallbacksWithoutBlocking) {
    QWidget window;
    window.show();
    for (bool confirm : {true, false}) {
        int confirmed = 0;
        int cancelled = 0;
        QMessageBox* box = DialogPresenter::confirm(
            &window, {"Delete “<b>R&D</b>”?", "Its rules are deleted too.", "Delete", true},
            [&] { ++confirmed; }, [&] { ++cancelled; });
        // open() returned at once: the dialog waits, window-modal, with its text as written.
        ASSERT_EQ(DialogPresenter::openDialogs(), std::vector<QMessageBox*>{box});
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->text(), "Delete “<b>R&D</b>”?");
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_TRUE(DialogPresenter::answer(confirm));
        EXPECT_EQ(confirmed, confirm ? 1 : 0);
        EXPECT_EQ(cancelled, confirm ? 0 : 1);
        EXPECT_TRUE(DialogPresenter::openDialogs().empty());
    }
    EXPECT_FALSE(DialogPresenter::answer(true));
}

TEST(DialogPresenterTest, AlertsShowOutsideMessagesLiterallyAndCloseWithOk) {
    // An error text that names a file: what it holds is never markup or a link.
    const QString message = "disk I/O error: /home/u/<a href=\"https://x.test\">R&D</a>/<b>db</b>";
    int dismissed = 0;
    DialogPresenter::alert(nullptr, "Something Went Wrong", message, [&] { ++dismissed; });
    ASSERT_EQ(DialogPresenter::openDialogs().size(), 1u);
    QMessageBox* box = DialogPresenter::openDialogs()[0];
    QLabel* shown = nullptr;
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text() == message) shown = label;
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->textFormat(), Qt::PlainText);
    EXPECT_FALSE(shown->openExternalLinks());
    EXPECT_TRUE(DialogPresenter::answer(true));
    EXPECT_EQ(dismissed, 1);
}

TEST(DialogPresenterTest, ADialogIsWideEnoughForItsTitle) {
    struct Case {
        int titleWidth;
        int screenWidth;
        int want;
    } cases[] = {
        {40, 1920, 360},    // a short title: a readable column
        {300, 1920, 440},   // the title beside the title bar's buttons
        {2000, 1920, 640},  // a very long one: at most a wide column
        {300, 400, 400},    // never wider than the screen
        {10, 300, 300},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DialogPresenter::minimumWidth(c.titleWidth, c.screenWidth), c.want)
            << c.titleWidth << " on " << c.screenWidth;
    }

    QWidget window;
    window.resize(800, 600);
    window.show();
    const QString title = "Delete 3 Hours 20 Minutes of Activity?";
    QMessageBox* box =
        DialogPresenter::confirm(&window, {title, {}, "Delete", true}, [] {}, [] {});
    QFont bold = box->font();
    bold.setBold(true);
    const int wanted = DialogPresenter::minimumWidth(
        QFontMetrics(bold).horizontalAdvance(title),
        window.screen()->availableGeometry().width());
    EXPECT_GE(box->width(), wanted);
    EXPECT_TRUE(DialogPresenter::answer(false));
}

}  // namespace
}  // namespace kelto::kit
