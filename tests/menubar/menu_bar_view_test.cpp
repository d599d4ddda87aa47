#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "calendar/calendar_service.h"
#include "menu_bar_fixture.h"
#include "menubar/menu_bar_title.h"
#include "menubar/menu_bar_view.h"
#include "menubar/menu_row.h"
#include "menubar/pause_menu_view.h"
#include "platform/fake/fake_automation_scripts.h"
#include "platform/fake/fake_event_store.h"
#include "platform/fake/fake_privacy_settings.h"
#include "platform/fake/fake_updater.h"
#include "shell/kit/background_pool.h"
#include "shell/kit/preferences.h"
#include "shell/permissions_manager.h"
#include "shell/update_manager.h"
#include "shell/window_router.h"

namespace kelto {
namespace {

using enum PopoverItem;
using testing::kBase;

const std::vector<PopoverItem> kRows{divider, pauseMenu, openMain, settings, quitDivider, quit};

std::vector<PopoverItem> withRows(std::vector<PopoverItem> head) {
    head.insert(head.end(), kRows.begin(), kRows.end());
    return head;
}

// The popover over the engine of the tracking tests, with fake permissions, updates and
// calendar around it.
class MenuBarViewTest : public testing::MenuBarTest {
protected:
    void SetUp() override {
        MenuBarTest::SetUp();
        defaults.set("onboarding.completed", true);
        eventStore->setCalendars({{"work", "Work", std::nullopt, Rgb{0.2, 0.5, 1}, false}});
        calendar = std::make_unique<CalendarService>(*database, eventStore);
        router.registerWindow(WindowRouter::main, [this] {
            ++mainOpened;
            return new QWidget;
        });
    }
    void TearDown() override {
        view.reset();
        // The view's reads use the database: they end before it goes.
        kit::backgroundPool().waitForDone();
        calendar.reset();
        MenuBarTest::TearDown();
    }

    void makePermissions(std::vector<std::string> installed = {}) {
        permissions = std::make_unique<PermissionsManager>(
            std::make_shared<AutomationAccess>(scripts),
            PermissionsManager::System{
                .accessibility = accessibility,
                .settings = privacy,
                .isInstalled = [installed](const std::string& id) {
                    return std::find(installed.begin(), installed.end(), id) != installed.end();
                }});
    }
    void show(std::optional<std::string> startupError = std::nullopt,
              MenuBarTitle* title = nullptr) {
        if (!permissions) makePermissions();
        MenuBarView::Services services{.permissions = *permissions, .updates = *updates};
        if (startupError) {
            services.startupError = startupError;
        } else {
            services.database = database.get();
            services.tracking = engine.get();
            services.calendar = calendar.get();
            services.title = title;
        }
        view = std::make_unique<MenuBarView>(
            services, router, preferences,
            MenuBarView::Actions{.quit = [this] { ++quits; }, .relaunch = [] {}}, modelClock());
        view->show();
        settleView();
    }
    // Lets the view's reads and permission checks finish and delivers what they found.
    void settleView() {
        for (int round = 0; round < 3; ++round) {
            settle();
            kit::backgroundPool().waitForDone();
        }
        settle();
    }
    MenuRow* rowTitled(const QString& title) {
        for (auto* row : view->findChildren<MenuRow*>()) {
            if (row->title() == title && row->isVisibleTo(view.get())) return row;
        }
        return nullptr;
    }

    std::shared_ptr<platform::FakeAccessibility> trust = accessibility;
    std::shared_ptr<platform::FakeAutomationScripts> scripts =
        std::make_shared<platform::FakeAutomationScripts>();
    std::shared_ptr<platform::FakePrivacySettings> privacy =
        std::make_shared<platform::FakePrivacySettings>();
    std::shared_ptr<platform::FakeUpdater> updater = [] {
        auto u = std::make_shared<platform::FakeUpdater>();
        u->signingKey = false;
        return u;
    }();
    std::unique_ptr<UpdateManager> updates =
        std::make_unique<UpdateManager>(true, updater, nullptr);
    std::unique_ptr<PermissionsManager> permissions;
    std::shared_ptr<platform::FakeEventStore> eventStore =
        std::make_shared<platform::FakeEventStore>();
    std::unique_ptr<CalendarService> calendar;
    kit::Preferences preferences{defaults};
    WindowRouter router;
    int mainOpened = 0;
    int quits = 0;
    std::unique_ptr<MenuBarView> view;
};

TEST_F(MenuBarViewTest, AStartUpErrorLeavesTheErrorAndTheRows) {
    defaults.set("onboarding.completed", false);
    show("disk I/O error <b>&</b>");
    EXPECT_EQ(view->items(), (std::vector<PopoverItem>{startupError, divider, finishSetup, openMain,
                                                       settings, quitDivider, quit}));
    bool found = false;
    for (auto* label : view->findChildren<QLabel*>()) {
        if (label->text() == "Can't open the database: disk I/O error <b>&</b>") {
            found = label->textFormat() == Qt::PlainText;
        }
    }
    EXPECT_TRUE(found);
    rowTitled("Open Kelto")->click();
    EXPECT_EQ(mainOpened, 1);
}

TEST_F(MenuBarViewTest, OnePermissionPromptAtATime) {
    // The file manager is recorded and its scripting permission is undecided.
    workspace.setFrontmost(platform::RunningApplication{3, "com.apple.finder", "Files"});
    passAt(0);
    scripts->setPermission("com.apple.finder", platform::AutomationScripts::kConsentRequired);
    makePermissions({"com.apple.finder"});
    trust->setTrusted(false);
    permissions->refresh();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return permissions->state().accessibilityTrusted == false &&
                   permissions->automationStatus("com.apple.finder") ==
                       AutomationPermission::notDetermined;
        },
        10000));
    show();
    EXPECT_EQ(view->items(),
              withRows({currentActivity, accessibilityPrompt, todayDivider, todaySummary}));

    // With the bus on, the scripting prompt takes its place.
    trust->setTrusted(true);
    permissions->refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return permissions->state().accessibilityTrusted == true; }, 5000));
    EXPECT_EQ(view->items(),
              withRows({currentActivity, automationPrompt, todayDivider, todaySummary}));
    bool asks = false;
    for (auto* button : view->findChildren<QPushButton*>()) {
        asks = asks || (button->text() == "Allow…" && button->isVisibleTo(view.get()));
    }
    EXPECT_TRUE(asks);
}

TEST_F(MenuBarViewTest, AnUpdateWaitingWithoutAnUpdaterShowsNoRowAndWithOneOffersIt) {
    show();
    EXPECT_EQ(std::count(view->items().begin(), view->items().end(), update), 0);

    view.reset();
    updater->signingKey = true;
    updates = std::make_unique<UpdateManager>(true, updater, nullptr);
    updater->driver->willHandleShowingUpdate(false, "2.0 <b>", false);
    show();
    auto* row = rowTitled("Install Kelto 2.0 <b>…");
    ASSERT_NE(row, nullptr);
    row->click();
    EXPECT_EQ(updater->checks, 1);
}

TEST_F(MenuBarViewTest, PausedShowsTheSentenceAndOnlyResume) {
    passAt(0);
    show();
    auto* pause = view->findChild<PauseMenuView*>();
    pause->header()->click();
    ASSERT_TRUE(pause->choiceRows().front()->isVisibleTo(view.get()));
    pause->choiceRows().front()->click();  // 15 minutes
    settleView();
    EXPECT_EQ(engine->pausedUntil(), kBase + 900);
    EXPECT_FALSE(pause->choiceRows().front()->isVisibleTo(view.get()));
    EXPECT_TRUE(pause->resumeRow()->isVisibleTo(view.get()));
    EXPECT_FALSE(pause->header()->isVisibleTo(view.get()));
    EXPECT_EQ(view->items(), withRows({currentActivity, todayDivider, todaySummary}));
}

TEST_F(MenuBarViewTest, OutsideWorkHoursTheNoticeSpeaks) {
    workHoursOnTuesday(0, 60);
    passAt(0);
    show();
    EXPECT_EQ(view->items(), withRows({notice, todayDivider, todaySummary}));
    bool offered = false;
    for (auto* button : view->findChildren<QPushButton*>()) {
        if (button->text() == "Track Anyway for 1 Hour" && button->isVisibleTo(view.get())) {
            button->click();
            offered = true;
        }
    }
    ASSERT_TRUE(offered);
    settleView();
    EXPECT_EQ(engine->trackAnywayUntil(), kBase + 3600);
}

TEST_F(MenuBarViewTest, AMeetingInTwentyMinutesEndsTheStatusSection) {
    platform::StoredEvent meeting;
    meeting.eventIdentifier = "m";
    meeting.calendarItemIdentifier = "m";
    meeting.calendarID = "work";
    meeting.title = "Design review";
    meeting.start = kBase + 20 * 60;
    meeting.end = meeting.start + 1800;
    eventStore->setEvents({meeting});
    passAt(0);
    show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::count(view->items().begin(), view->items().end(), nextEvent) == 1; },
        10000));
    EXPECT_EQ(view->items(), withRows({currentActivity, todayDivider, todaySummary, nextEvent}));
    bool shown = false;
    for (auto* label : view->findChildren<QLabel*>()) {
        shown = shown || (label->text() == "in 20 min" && label->isVisibleTo(view.get()));
    }
    EXPECT_TRUE(shown);
}

TEST_F(MenuBarViewTest, TodayReadsZeroUntilSomethingRunsThenCountsTheOpenActivity) {
    show();
    auto visibleTexts = [&] {
        std::vector<std::string> out;
        for (auto* label : view->findChildren<QLabel*>()) {
            if (label->isVisibleTo(view.get()) && !label->text().isEmpty()) {
                out.push_back(label->text().toStdString());
            }
        }
        return out;
    };
    auto has = [](const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    auto texts = visibleTexts();
    EXPECT_TRUE(has(texts, "0s"));
    EXPECT_TRUE(has(texts, "Nothing tracked yet today."));

    passAt(0);
    clock = kBase + 630;
    view->hide();
    view->show();  // reopened: reads again and restarts the clock
    settleView();
    texts = visibleTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "10m"), 3);  // the clock, the total, the row
    EXPECT_FALSE(has(texts, "Nothing tracked yet today."));
}

TEST_F(MenuBarViewTest, TheTitleIsTheHeadingWhileItHasText) {
    MenuBarTitle title(*database, *engine, defaults, modelClock());
    title.start();
    show(std::nullopt, &title);
    auto heading = [&]() -> QLabel* {
        auto* label = view->findChild<QLabel*>("heading");
        return label && label->isVisibleTo(view.get()) ? label : nullptr;
    };
    EXPECT_EQ(heading(), nullptr);  // the icon format: no text

    passAt(0);
    clock = kBase + 3900;
    defaults.set("menuBar.format", std::string("todayTotal"));
    settleReads();
    ASSERT_NE(heading(), nullptr);
    EXPECT_EQ(heading()->text().toStdString(), "1h 05m");
}

TEST_F(MenuBarViewTest, QuitKeysEndTheProgram) {
    show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QTest::keyClick(view.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
    rowTitled("Quit Kelto")->click();
    EXPECT_EQ(quits, 2);
}

}  // namespace
}  // namespace kelto
