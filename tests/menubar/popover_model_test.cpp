/*
 * Exercises PopoverModel on the popover fixture. It checks which rows the model's state lists, and
 * how its child models for the notice, pause menu, today summary, next event and scripting prompt
 * behave as the popover opens and closes. Opening is setShown(true) followed by settlePopover.
 * Database reads and calendar fetches finish later, so tests either settle them or wait with
 * qWaitFor. Tests move time by setting the fixture's clock and then reopen the popover to see what
 * is worked out anew.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "menu_bar_fixture.h"
#include "menubar/menu_bar_title.h"
#include "menubar/next_event_model.h"
#include "menubar/today_summary_model.h"
#include "menubar/pause_menu_model.h"
#include "menubar/tracking_notice_model.h"

namespace kelto {
namespace {

using enum PopoverItem;
using testing::kBase;

class PopoverModelTest : public testing::PopoverTest {
protected:
    // model and title are reset before the base TearDown, since both were built on the fixture's
    // database, engine and clock.
    void TearDown() override {
        model.reset();
        title.reset();
        PopoverTest::TearDown();
    }
    // The optional start-up error goes into services and from there to the model; nullopt makes a
    // normal start.
    void make(std::optional<std::string> startupError = std::nullopt) {
        model = std::make_unique<PopoverModel>(services(startupError), preferences, modelClock());
    }
    void open() {
        model->setShown(true);
        settlePopover();
    }
    // True when item appears anywhere in the current list, whatever its position.
    bool shows(PopoverItem item) const {
        const auto& items = model->state().items;
        return std::find(items.begin(), items.end(), item) != items.end();
    }
    // Work hours on Tuesdays (kBase's weekday) from midnight to one and Wednesdays from nine.
    void workHoursTuesdayAndWednesday() {
        workHoursOnTuesday(0, 60);
        // The Wednesday window is saved directly, and reloadGates follows the write so the new
        // window takes effect.
        database->write([&](SyncWriter& w) {
            ScheduleWindow window;
            window.id = "wednesday";
            window.scheduleID = "work";
            window.weekday = 4;
            window.startMinute = 9 * 60;
            window.endMinute = 17 * 60;
            w.save(window);
        });
        database->reloadGates();
    }

    // A model whose heading is the tray's title of today's total: three minutes stored, and
    // half a minute of the open segment.
    void makeWithTodaysTotal() {
        // The title starts from 180 stored seconds plus 30 of the open segment, 210 in all, shown
        // as "3m". The model gets this title through its services, so its heading is this text.
        defaults.set("menuBar.format", std::string("todayTotal"));
        store({earlier("s1", "org.mail", 180)});
        passAt(0);
        clock = kBase + 30;
        title = std::make_unique<MenuBarTitle>(*database, *engine, defaults, modelClock());
        title->refresh();
        settleReads();
        EXPECT_EQ(title->text(), QStringLiteral("3m"));
        auto withTitle = services();
        withTitle.title = title.get();
        model = std::make_unique<PopoverModel>(withTitle, preferences, modelClock());
    }

    std::unique_ptr<MenuBarTitle> title;
    std::unique_ptr<PopoverModel> model;
};

TEST_F(PopoverModelTest, EachOpeningWorksTheNoticeOutAnewAndClosesThePauseChoices) {
    workHoursTuesdayAndWednesday();
    // At Tuesday 23:30 no work window is open, so the notice names tomorrow's 9:00 start.
    passAt(13.5 * 3600);  // Tuesday 23:30
    make();
    open();
    ASSERT_TRUE(shows(notice));
    EXPECT_EQ(model->notice()->state().sentence.toStdString(),
              "Outside work hours. Tracking starts tomorrow at 9:00\u202FAM.");
    model->pause()->toggleExpanded();
    ASSERT_TRUE(model->pause()->state().expanded);

    // Closed over midnight, with nothing said by the engine in between.
    model->setShown(false);
    // kBase + 14.5 hours is Wednesday 00:30, so the same start now reads without "tomorrow". The
    // reworded sentence and the closed pause list both show that reopening recomputes them.
    clock = kBase + 14.5 * 3600;
    model->setShown(true);
    EXPECT_EQ(model->notice()->state().sentence.toStdString(),
              "Outside work hours. Tracking starts at 9:00\u202FAM.");
    EXPECT_FALSE(model->pause()->state().expanded);
}

// Activity deleted behind the engine's back, as a range delete does: the heading, which the
// tray's title gave, agrees with the Today section as soon as the popover opens.
TEST_F(PopoverModelTest, TheHeadingFollowsTodayAfterActivityIsDeleted) {
    makeWithTodaysTotal();
    EXPECT_EQ(model->state().heading, QStringLiteral("3m"));

    // The rows are removed through the pool directly, not through the engine.
    database->pool().write(
        [](db::Connection& db) { db::execute(db, "DELETE FROM activity_segment"); });
    model->setShown(true);
    settleReads();
    settlePopover();
    // Only the open segment's 30 seconds remain. The heading becomes nullopt instead of keeping
    // the title's earlier "3m".
    EXPECT_EQ(model->today()->state().totalSeconds, 30);
    EXPECT_EQ(model->state().heading, std::nullopt);
    model->setShown(false);
    // Closing keeps the cleared heading.
    EXPECT_EQ(model->state().heading, std::nullopt);
    model.reset();
}

// While an erasure the start goes on with may still have to remove some of today, an open
// popover leaves out what it reads of today's stored activity; released, it shows it.
TEST_F(PopoverModelTest, HeldActivityLeavesTodayAndTheHeadingOutUntilReleased) {
    makeWithTodaysTotal();
    // The hold is set before opening, so the first read already leaves stored activity out.
    model->holdActivity(true);
    model->setShown(true);
    settleReads();
    settlePopover();
    EXPECT_FALSE(shows(todayDivider));
    EXPECT_FALSE(shows(todaySummary));
    EXPECT_EQ(model->state().heading, std::nullopt);

    model->holdActivity(false);
    settleReads();
    settlePopover();
    EXPECT_TRUE(shows(todaySummary));
    // Once released, 180 stored seconds plus 30 open seconds give 210.
    EXPECT_EQ(model->today()->state().totalSeconds, 210);
    EXPECT_EQ(model->state().heading, QStringLiteral("3m"));
    model.reset();
}

TEST_F(PopoverModelTest, AReopenedPopoverShowsTheNextEventOfItsOwnTimeBeforeTheFetchReturns) {
    addEvent("Standup", kBase + 20 * 60, 15 * 60);
    addEvent("Review", kBase + 90 * 60, 30 * 60);
    passAt(0);
    make();
    open();
    // The calendar reads on threads of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(nextEvent); }, 10000));
    EXPECT_EQ(model->nextEvent()->state().event->title, "Standup");
    EXPECT_EQ(model->nextEvent()->state().timing.toStdString(), "in 20 min");

    model->setShown(false);
    clock = kBase + 40 * 60;  // the standup is over
    model->setShown(true);    // no event delivered yet
    ASSERT_TRUE(shows(nextEvent));
    EXPECT_EQ(model->nextEvent()->state().event->title, "Review");
    // Review starts 90 minutes after kBase, which is 50 minutes after the new clock. The model
    // works this out from events it already holds.
    EXPECT_EQ(model->nextEvent()->state().timing.toStdString(), "in 50 min");

    model->setShown(false);
    clock = kBase + 3 * 3600;  // both are over
    model->setShown(true);
    // With both events past, the row is gone at once and stays gone after the popover settles.
    EXPECT_FALSE(shows(nextEvent));
    settlePopover();
    EXPECT_FALSE(shows(nextEvent));
}

TEST_F(PopoverModelTest, TheScriptingPromptAsksThenOpensTheSettingsAfterARefusal) {
    workspace.setFrontmost(platform::RunningApplication{3, "com.apple.finder", "Files"});
    passAt(0);
    // The fake reports that consent is required; the wait below confirms the permissions model
    // reads this as notDetermined.
    scripts->setPermission("com.apple.finder", platform::AutomationScripts::kConsentRequired);
    makePermissions({"com.apple.finder"});
    permissions->refresh();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return permissions->automationStatus("com.apple.finder") ==
                   AutomationPermission::notDetermined;
        },
        10000));
    make();
    open();
    ASSERT_TRUE(shows(automationPrompt));
    ASSERT_TRUE(model->state().automation.has_value());
    EXPECT_EQ(model->state().automation->button.toStdString(), "Allow…");

    // Asked, the user refuses.
    scripts->setAnswerWhenAsked(platform::AutomationScripts::kDenied);
    // The first press asks. The refusal arrives asynchronously and turns the button into "Open
    // Settings" without opening anything.
    model->pressAutomation();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return model->state().automation && model->state().automation->denied; }, 10000));
    EXPECT_EQ(model->state().automation->button.toStdString(), "Open Settings");
    EXPECT_TRUE(privacy->opened.empty());
    // A press after a refusal opens the privacy settings once instead of asking again.
    model->pressAutomation();
    EXPECT_EQ(privacy->opened.size(), 1u);
}

TEST_F(PopoverModelTest, AFailedStartUpShowsItsErrorAsPlainWordsAndTheRows) {
    defaults.set("onboarding.completed", false);
    // The markup characters in the error are kept literally in the startupError text.
    make("disk I/O error <b>&</b>");
    open();
    EXPECT_EQ(model->state().items, (std::vector<PopoverItem>{startupError, divider, finishSetup,
                                                              openMain, settings, quitDivider,
                                                              quit}));
    EXPECT_EQ(model->state().startupError.toStdString(),
              "Can't open the database: disk I/O error <b>&</b>");
    // After a failed start the activity and next-event children are nullptr.
    EXPECT_EQ(model->activity(), nullptr);
    EXPECT_EQ(model->nextEvent(), nullptr);
}

TEST_F(PopoverModelTest, ItAnnouncesOnlyRealChanges) {
    passAt(0);
    make();
    open();
    // The spy is attached after the first opening, so only later changes are counted.
    QSignalSpy changed(model.get(), &PopoverModel::changed);
    defaults.set("menuBar.format", std::string("todayTotal"));
    // Setting the format and reopening an already shown popover leave the state unchanged, so no
    // signal is sent.
    model->setShown(true);
    settlePopover();
    EXPECT_EQ(changed.count(), 0);

    // Clearing onboarding adds finishSetup. That is a real change, so exactly one signal is sent,
    // before the next line runs.
    defaults.set("onboarding.completed", false);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(shows(finishSetup));
}

}  // namespace
}  // namespace kelto
