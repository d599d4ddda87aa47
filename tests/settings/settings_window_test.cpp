#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <optional>

#include "settings/delete_range_sheet.h"
#include "settings/delete_range_task.h"
#include "settings/privacy_settings_view.h"
#include "settings/settings_window.h"
#include "settings_fixture.h"
#include "shell/kit/dialog_presenter.h"
#include "storage/data_maintenance.h"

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

// A larger desktop font widens the window to its tabs: every title is shown whole, none behind
// scroll arrows; the default font keeps the usual size.
TEST(SettingsWindow, EveryTabTitleIsWholeAtALargerFont) {
    const QFont original = QApplication::font();
    QFont larger = original;
    larger.setPointSizeF(original.pointSizeF() * 1.5);
    for (const QFont& font : {original, larger}) {
        QApplication::setFont(font);
        testing::SettingsFixture f;
        SettingsWindow window(f.services(), {});
        window.show();
        QApplication::processEvents();
        QTabBar* bar = window.tabs()->tabBar();
        for (int i = 0; i < bar->count(); ++i) {
            EXPECT_TRUE(bar->rect().contains(bar->tabRect(i)))
                << font.pointSizeF() << " " << bar->tabText(i).toStdString();
        }
        EXPECT_GE(window.width(), SettingsWindow::kWidth);
        if (font == original) {
            EXPECT_EQ(window.size(), QSize(600, 560));
        }
        f.pool.settle();
    }
    QApplication::setFont(original);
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
    // The confirmation comes once the days are counted.
    f.pool.settle();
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

// The sheet's calendars start their weeks where the user's calendar does (the day Settings
// names), also where Qt does not know the calendar's locale (the C locale's en_US_POSIX).
TEST(DeleteRangeSheet, ItsCalendarsStartTheWeekOnTheUsersFirstWeekday) {
    const struct {
        const char* locale;
        Qt::DayOfWeek first;
    } cases[] = {{"en_US_POSIX", Qt::Sunday}, {"en_US", Qt::Sunday}, {"de_DE", Qt::Monday}};
    for (const auto& c : cases) {
        testing::SettingsFixture f;
        f.calendar = Calendar("Europe/Berlin", c.locale);
        DeleteRangeSheet sheet(*f.database, nullptr, f.services().environment);
        const auto pickers = sheet.findChildren<QDateEdit*>();
        ASSERT_EQ(pickers.size(), 2);
        for (QDateEdit* picker : pickers) {
            EXPECT_EQ(picker->calendarWidget()->firstDayOfWeek(), c.first) << c.locale;
        }
        f.pool.settle();
    }
}

// The pane hears of a deletion whose sheet was closed while it ran: the pane's own wiring, not
// the test's, hands the count on.
TEST(PrivacySettingsView, ADeleteRangeSheetClosedMidRunStillReportsToThePane) {
    testing::SettingsFixture f;
    f.save({testing::segment("yesterday", "a", secondsSince1970(f.now) - 86400, 60),
            testing::segment("today", "a", secondsSince1970(f.now) - 3600, 60)});
    PrivacySettingsView pane(f.services(), {});
    pane.show();
    f.pool.settle();
    pane.findChild<QPushButton*>("deleteRange")->click();
    QPointer<DeleteRangeSheet> sheet = pane.deleteRangeSheet();
    ASSERT_TRUE(sheet);
    sheet->findChild<QPushButton*>("delete")->click();
    f.pool.settle();
    f.pool.hold();
    ASSERT_TRUE(kit::DialogPresenter::answer(true));
    sheet->reject();
    QApplication::processEvents();
    ASSERT_FALSE(sheet);  // closed mid-run: it deletes itself on close
    f.pool.release();
    f.pool.settle();
    EXPECT_TRUE(f.segmentIDs().empty());
    auto* result = pane.findChild<QLabel*>("result");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text(), "Deleted 2 segments.");
    EXPECT_FALSE(result->isHidden());
}

// An erasure shows as under way in a pane opened while it runs, also after its own screen
// closed; one that quitting cut short is finished by the next start, whose pane shows its count.
TEST(PrivacySettingsView, ShowsAnErasureUnderWayAndTheCountOfOneAStartFinished) {
    testing::SettingsFixture f;
    std::vector<ActivitySegment> segments;
    for (int i = 0; i < DataMaintenance::kRowsPerUnit + 20; ++i) {
        segments.push_back(
            testing::segment("s" + std::to_string(i), "a", secondsSince1970(f.now) - 7200 + i, 1));
    }
    f.save(segments);
    auto resultOf = [&](PrivacySettingsView& pane) {
        QApplication::processEvents();
        auto* result = pane.findChild<QLabel*>("result");
        return result && !result->isHidden() ? result->text() : QString();
    };
    {
        auto asked = std::make_unique<PrivacySettingsView>(f.services(),
                                                           PrivacySettingsView::ExportOpener{});
        f.pool.hold();
        asked->model().deleteAll();
        asked.reset();
        PrivacySettingsView pane(f.services(), {});
        EXPECT_EQ(resultOf(pane), "Deleting…");
        f.pool.release();
        f.pool.settle();
        EXPECT_EQ(resultOf(pane), "");
        EXPECT_TRUE(f.segmentIDs().empty());
    }

    f.save(segments);
    std::stop_source quit;
    quit.request_stop();
    // Quit before its first step: stored, nothing removed yet.
    ASSERT_FALSE(DataMaintenance(*f.database, quit.get_token())
                     .erase({.interval = std::nullopt, .days = std::nullopt, .before = f.now})
                     .finished);
    ASSERT_EQ(f.segmentIDs().size(), segments.size());
    // The next start goes on with it in the background, under way in a pane opened meanwhile.
    f.pool.hold();
    QObject starter;
    std::optional<ErasureOutcome> ended;
    finishUnfinishedErasures(*f.database, f.pool,
                             {&starter, [&](const ErasureOutcome& outcome) { ended = outcome; }});
    PrivacySettingsView pane(f.services(), {});
    EXPECT_EQ(resultOf(pane), "Deleting…");
    EXPECT_EQ(f.segmentIDs().size(), segments.size());
    f.pool.release();
    f.pool.settle();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->count, static_cast<std::int64_t>(segments.size()));
    EXPECT_TRUE(f.segmentIDs().empty());
    EXPECT_EQ(resultOf(pane), QString("Finished the erasure you asked for: deleted %1 segments.")
                                  .arg(segments.size()));
    Erasures::instance().finishAtStart(std::nullopt);
}

}  // namespace
}  // namespace kelto
