#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "mainwindow/timeline/context_item_row.h"
#include "mainwindow/timeline/timeline_canvas.h"
#include "mainwindow/timeline/timeline_inspector.h"
#include "mainwindow/timeline/timeline_screen.h"
#include "mainwindow/timeline/timeline_screen_fixture.h"
#include "platform/fake/fake_workspace.h"
#include "shell/kit/dialog_presenter.h"

namespace kelto {
namespace {

class TimelineScreenTest : public testing::TimelineScreenFixture {
protected:
    void TearDown() override {
        screen.reset();
        TimelineScreenFixture::TearDown();
    }

    TimelineScreen& show() {
        TimelineScreen::Options options;
        options.calendar = day.calendar;
        options.now = [this] { return day.at(24 * 5); };
        options.workspace = &workspace;
        screen = std::make_unique<TimelineScreen>(*database, calendarService.get(), preferences,
                                                  PeriodSelection{Period::day, day.at(12)}, options);
        screen->resize(1100, 700);
        screen->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->model().state().data.isLoaded; }, 10000));
        return *screen;
    }

    QPoint centreOf(const std::string& id) const {
        for (const auto& b : screen->canvas()->lanes()->layout().blocks) {
            if (b.block.contains(id)) return b.rect.center().toPoint();
        }
        ADD_FAILURE() << "no block " << id;
        return {};
    }

    platform::FakeWorkspace workspace;
    std::unique_ptr<TimelineScreen> screen;
};

TEST_F(TimelineScreenTest, TheInspectorFollowsTheSelection) {
    addSegment("a", "mail", day.at(9), 1800, "Inbox");
    addSegment("b", "web", day.at(10), 600, "https://example.org");
    auto& s = show();
    EXPECT_FALSE(s.inspectorColumn()->isVisible());
    QTest::mouseClick(s.canvas()->lanes(), Qt::LeftButton, Qt::NoModifier, centreOf("a"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.inspectorColumn()->isVisible(); }, 2000));
    EXPECT_EQ(s.inspector()->headingText().toStdString(), "Mail");
    QTest::mouseClick(s.canvas()->lanes(), Qt::LeftButton, Qt::ControlModifier, centreOf("b"));
    EXPECT_EQ(s.inspector()->headingText().toStdString(), "2 segments from 2 apps");
    EXPECT_TRUE(s.inspectorAction()->isChecked());
    s.inspectorAction()->trigger();
    EXPECT_FALSE(s.inspectorColumn()->isVisible());
    EXPECT_EQ(s.inspectorAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
    EXPECT_EQ(s.inspectorAction()->toolTip().toStdString(),
              "Show or hide the inspector (Ctrl+Alt+I)");
}

TEST_F(TimelineScreenTest, DeletingAsksFirstAndCancellingKeepsEverything) {
    addSegment("a", "mail", day.at(9), 1800);
    auto& s = show();
    s.model().requestDelete({"a"});
    ASSERT_EQ(kit::DialogPresenter::openDialogs().size(), 1u);
    EXPECT_EQ(kit::DialogPresenter::openDialogs()[0]->text().toStdString(), "Delete this activity?");
    ASSERT_TRUE(kit::DialogPresenter::answer(false));
    EXPECT_TRUE(s.model().state().segmentsToDelete.empty());
    QTest::qWait(100);
    EXPECT_FALSE(isDeleted("a"));

    s.model().requestDelete({"a"});
    ASSERT_TRUE(kit::DialogPresenter::answer(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return isDeleted("a"); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.model().state().data.segments.empty(); }, 10000));
}

TEST_F(TimelineScreenTest, CtrlWheelStoresTheHourHeightWithinBounds) {
    addSegment("a", "mail", day.at(9), 1800);
    auto& s = show();
    for (int i = 0; i < 40; ++i) {
        QWheelEvent wheel(QPointF(300, 50), QPointF(300, 50), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(s.canvas()->lanes(), &wheel);
    }
    EXPECT_EQ(defaults.doubleValue(TimelineScreenModel::kHourHeightKey), 1440);
    EXPECT_EQ(s.zoomSlider()->value(), 1440);
    s.zoomSlider()->setValue(40);
    EXPECT_EQ(defaults.doubleValue(TimelineScreenModel::kHourHeightKey), 40);
    EXPECT_EQ(s.canvas()->lanes()->input().hourHeight, 40);
}

TEST_F(TimelineScreenTest, ContextRowsRevealFilesAndOpenOnlyWebAddresses) {
    ContextItemRow file({ContextType::file, "~/bin/run.sh", std::nullopt, 60}, &workspace);
    auto menu = file.menu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text().toStdString(), "Show in File Manager");
    menu->actions()[0]->trigger();
    ASSERT_EQ(workspace.revealedFiles.size(), 1u);
    EXPECT_TRUE(workspace.revealedFiles[0].ends_with("/bin/run.sh"));

    ContextItemRow web({ContextType::url, "https://example.org/a", std::nullopt, 60}, &workspace);
    web.menu()->actions()[0]->trigger();
    EXPECT_EQ(workspace.openedURLs, (std::vector<std::string>{"https://example.org/a"}));

    ContextItemRow script({ContextType::url, "javascript:alert(1)", std::nullopt, 60}, &workspace);
    auto scriptMenu = script.menu();
    ASSERT_EQ(scriptMenu->actions().size(), 1);
    EXPECT_EQ(scriptMenu->actions()[0]->text().toStdString(), "Copy");

    ContextItemRow title({ContextType::title, "<img src=/etc/passwd>", std::nullopt, 60}, &workspace);
    EXPECT_EQ(title.menu()->actions().size(), 1);
    EXPECT_EQ(title.findChild<QLabel*>()->textFormat(), Qt::PlainText);
}

}  // namespace
}  // namespace kelto
