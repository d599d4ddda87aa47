#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include "settings/delete_range_sheet.h"
#include "settings/privacy_settings_view.h"
#include "settings/settings_window.h"
#include "settings_fixture.h"
#include "shell/kit/dialog_presenter.h"

namespace kelto {
namespace {

TEST(SettingsWindow, OpensOnGeneralAtItsSizeWithEveryTabWithOrWithoutADatabase) {
    for (bool withDatabase : {true, false}) {
        testing::SettingsFixture f;
        f.withDatabase = withDatabase;
        SettingsWindow window(f.services(), {});
        window.show();
        ASSERT_EQ(window.tabs()->count(), 5);
        EXPECT_EQ(window.tabs()->currentIndex(), 0);
        QStringList titles;
        for (int i = 0; i < 5; ++i) {
            window.tabs()->setCurrentIndex(i);
            QApplication::processEvents();
            titles << window.tabs()->tabText(i);
            EXPECT_EQ(window.size(), QSize(600, 560));
        }
        EXPECT_EQ(titles,
                  (QStringList{"General", "Work Hours", "Ignore", "Calendar", "Privacy && Data"}));
        EXPECT_EQ(window.findChild<QPushButton*>("deleteAll") != nullptr, withDatabase);
        f.pool.settle();
    }
}

TEST(SettingsWindow, EscapeClosesIt) {
    testing::SettingsFixture f;
    SettingsWindow window(f.services(), {});
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    f.pool.settle();
}

// The retention picker is destructive: a wheel passing over it changes nothing.
TEST(SettingsWindow, TheRetentionPickerIgnoresAWheelUnlessFocused) {
    testing::SettingsFixture f;
    SettingsWindow window(f.services(), {});
    window.show();
    window.tabs()->setCurrentIndex(4);
    auto* retention = window.findChild<QComboBox*>("retention");
    ASSERT_TRUE(retention);
    const int before = retention->currentIndex();
    QWheelEvent wheel(QPointF(5, 5), retention->mapToGlobal(QPointF(5, 5)), {}, {0, -120},
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(retention, &wheel);
    EXPECT_EQ(retention->currentIndex(), before);
    EXPECT_FALSE(f.defaults.contains("privacy.retentionDays"));
}

// The sheet's result goes to the pane's line; closing the window with the sheet open takes
// the sheet with it.
TEST(SettingsWindow, TheDeleteRangeSheetReportsToThePaneAndGoesWithTheWindow) {
    testing::SettingsFixture f;
    auto window = std::make_unique<SettingsWindow>(f.services(), SettingsWindow::Panes{});
    window->show();
    window->tabs()->setCurrentIndex(4);
    auto* pane = window->findChild<PrivacySettingsView*>();
    window->findChild<QPushButton*>("deleteRange")->click();
    QPointer<DeleteRangeSheet> sheet = pane->deleteRangeSheet();
    ASSERT_TRUE(sheet);
    sheet->findChild<QPushButton*>("delete")->click();
    ASSERT_TRUE(kit::DialogPresenter::answer(true));
    f.pool.settle();
    QApplication::processEvents();
    EXPECT_FALSE(sheet && sheet->isVisible());
    EXPECT_EQ(pane->model().state().result,
              (PrivacySettingsModel::Result{"Deleted 0 segments.", false}));

    window->findChild<QPushButton*>("deleteRange")->click();
    sheet = pane->deleteRangeSheet();
    ASSERT_TRUE(sheet);
    window.reset();
    EXPECT_FALSE(sheet);
}

}  // namespace
}  // namespace kelto
