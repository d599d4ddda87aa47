#include <gtest/gtest.h>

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

TEST(DialogPresenterTest, AlertsCloseWithOk) {
    int dismissed = 0;
    DialogPresenter::alert(nullptr, "Something Went Wrong", "disk I/O error", [&] { ++dismissed; });
    ASSERT_EQ(DialogPresenter::openDialogs().size(), 1u);
    EXPECT_EQ(DialogPresenter::openDialogs()[0]->informativeText(), "disk I/O error");
    EXPECT_TRUE(DialogPresenter::answer(true));
    EXPECT_EQ(dismissed, 1);
}

}  // namespace
}  // namespace kelto::kit
