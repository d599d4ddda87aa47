/*
 * Drives the onboarding window through its pages with Return presses, button clicks and fake
 * platform services, checking which pages appear, what each shows, and what is stored when the
 * user finishes or leaves a page. The fixture builds fake defaults, an in-memory database and a
 * permissions manager whose accessibility trust starts off. It waits for that manager's first
 * reading, which finishes asynchronously, then shows a fresh view for each test. A trust change
 * reaches the view only through a completed refresh, so helpers set the fake's trust and then wait
 * for the refreshed signal. Reads of stored work hours first wait for the shared background pool,
 * where the saving may still be running.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>


#include "platform/fake/fake_accessibility.h"
#include "platform/fake/fake_automation_scripts.h"
#include "platform/fake/fake_event_store.h"
#include "platform/fake/fake_workspace.h"
#include "calendar/calendar_service.h"
#include "platform/fake/fake_privacy_settings.h"
#include "shell/kit/environment.h"
#include "support/held_pool.h"
#include "platform/fake/fake_system_info.h"
#include "platform/fake/fake_user_defaults.h"
#include "db/query.h"
#include "schedules/schedule_store.h"
#include "shell/kit/background_pool.h"
#include "shell/kit/focus_ring.h"
#include "shell/kit/preferences.h"
#include "shell/onboarding/onboarding_view.h"
#include "shell/permissions_manager.h"
#include "storage/app_database.h"
#include "storage/work_hours.h"

namespace kelto {
namespace {

using Step = OnboardingModel::Step;

// One fixture per test. The constructor runs before SetUp, so the view is never built before the
// manager has a reading.
struct Onboarding : ::testing::Test {
    platform::FakeUserDefaults defaults;
    // Reads and writes go through the fake defaults, so a test can check on the defaults
    // themselves that a key was never written.
    kit::Preferences preferences{defaults};
    platform::FakeSystemInfo systemInfo;
    std::unique_ptr<AppDatabase> database = AppDatabase::inMemory("Test", systemInfo);
    // Starts untrusted, so the accessibility page shows its turn-on button and the first reading
    // reports false.
    std::shared_ptr<platform::FakeAccessibility> accessibility = [] {
        auto a = std::make_shared<platform::FakeAccessibility>();
        a->setTrusted(false);
        return a;
    }();
    std::shared_ptr<platform::FakePrivacySettings> settings =
        std::make_shared<platform::FakePrivacySettings>();
    // The install check always answers no, so no fixture view has an automation page.
    PermissionsManager permissions{
        std::make_shared<AutomationAccess>(std::make_shared<platform::FakeAutomationScripts>()),
        {accessibility, settings, [](const std::string&) { return false; }}};
    // The view's browsersToRestart service returns this on every call, so a test can change it
    // before the next lookup.
    std::vector<std::string> runningBrowsers;
    std::unique_ptr<OnboardingView> view;

    Onboarding() {
        QSignalSpy firstReading(&permissions, &PermissionsManager::refreshed);
        // The first reading runs asynchronously; the wait has a 30-second limit and fails the test
        // rather than hanging it.
        EXPECT_TRUE(firstReading.wait(30000));
    }

    // Tests that swap the database call this again; the make_unique replaces and destroys the
    // previous view.
    void SetUp() override {
        view = std::make_unique<OnboardingView>(
            OnboardingModel::Services{.permissions = permissions,
                                      .preferences = preferences,
                                      .database = database.get(),
                                      .browsersToRestart = [this] { return runningBrowsers; },
                                      .environment = {.calendar = [] {
                                          // A fixed time zone and locale keep the formatted
                                          // work-hour option labels, which a later test matches by
                                          // their exact text, the same on every machine.
                                          return Calendar("America/Chicago", "en_US");
                                      }}},
            [] {});
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    Step step() { return view->model().state().step; }
    QPushButton* button(const char* name) { return view->findChild<QPushButton*>(name); }
    int progress() { return view->findChild<QProgressBar*>()->value(); }
    void pressReturn() { QTest::keyClick(view.get(), Qt::Key_Return); }
    // Precondition: the target must be reachable by pressing Return from the current page, or the
    // loop never ends.
    void goTo(Step target) {
        while (step() != target) pressReturn();
    }
    // Trust as the next poll reads it.
    void grantTrust() {
        accessibility->setTrusted(true);
        QSignalSpy done(&permissions, &PermissionsManager::refreshed);
        permissions.refresh();
        ASSERT_TRUE(done.wait(30000));
    }
    // Waits for the shared pool first, so a save started by leaving the page has finished before
    // the local device's work hours are read.
    ScheduleStore::WorkHoursState storedWorkHours() {
        kit::backgroundPool().waitForDone();
        return database->pool().read([&](db::Connection& c) {
            return ScheduleStore::workHours(c, database->localDevice().id);
        });
    }
    std::int64_t storedSchedules() {
        kit::backgroundPool().waitForDone();
        // value_or(-1) tells a read that returned no row apart from a real count of zero.
        return database->pool().read([](db::Connection& c) {
            return db::fetchOne<std::int64_t>(c, "SELECT COUNT(*) FROM schedule").value_or(-1);
        });
    }
};

// With five pages the bar shows page + 1 out of 5, while the model's progress runs from 0 to 1 as
// page / 4. For example, page 2 shows 3 of 5 on the bar and 0.5 in the model. Skip is hidden on
// the first page and the last. The completion flag stays unset until the final Return, which emits
// finished once and hides the window.
TEST_F(Onboarding, ReturnWalksThePagesAndTheLastOneFinishesTheSetup) {
    EXPECT_EQ(view->windowTitle(), "Welcome to Kelto");
    EXPECT_EQ(view->size(), QSize(520, 440));
    // No installed app takes scripted commands here: no automation page.
    const std::vector<Step> pages{Step::welcome, Step::accessibility, Step::workHours,
                                  Step::calendar, Step::done};
    ASSERT_EQ(view->model().state().steps(), pages);
    auto* bar = view->findChild<QProgressBar*>();
    for (std::size_t page = 0; page < pages.size(); ++page) {
        SCOPED_TRACE(page);
        const bool last = page + 1 == pages.size();
        EXPECT_EQ(step(), pages[page]);
        EXPECT_EQ(progress(), static_cast<int>(page) + 1);
        EXPECT_EQ(bar->maximum(), static_cast<int>(pages.size()));
        EXPECT_DOUBLE_EQ(view->model().state().progress(), page / 4.0);
        EXPECT_EQ(button("skip")->isVisible(), page != 0 && !last);
        EXPECT_EQ(button("continue")->text(), last ? "Start Tracking" : "Continue");
        EXPECT_FALSE(preferences.boolValue("onboarding.completed", false));
        if (!last) pressReturn();
    }
    QSignalSpy finished(&view->model(), &OnboardingModel::finished);
    pressReturn();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(preferences.boolValue("onboarding.completed", false));
    EXPECT_FALSE(view->isVisible());
}

// The check is made on the fake defaults, not through a preferences lookup with a fallback, so
// even a false value written on close would fail it.
TEST_F(Onboarding, ClosingOnAnyPageLeavesTheSetupUnfinished) {
    goTo(Step::calendar);
    view->close();
    EXPECT_FALSE(defaults.contains("onboarding.completed"));
}

// Trust arriving on the welcome page leaves it there. Trust is then taken back and read, so the
// accessibility page is reached untrusted and shows its button. A trust reading that arrives on
// that page moves on to work hours.
TEST_F(Onboarding, TrustArrivingMovesOnOnlyFromTheAccessibilityPage) {
    grantTrust();
    EXPECT_EQ(step(), Step::welcome);

    accessibility->setTrusted(false);
    QSignalSpy done(&permissions, &PermissionsManager::refreshed);
    permissions.refresh();
    ASSERT_TRUE(done.wait(30000));
    pressReturn();
    ASSERT_EQ(step(), Step::accessibility);
    EXPECT_TRUE(button("turnOnAccessibility")->isVisible());
    grantTrust();
    // On Linux no application takes scripted commands: the automation page is left out.
    EXPECT_TRUE(view->model().state().automationTargets.empty());
    EXPECT_EQ(step(), Step::workHours);
}

// Each case builds its own manager, whose install check matches only the listed ids, and a bare
// model with no view. Two advances pass welcome and accessibility, landing on automation only when
// a listed id is among the manager's targets: six steps with it, five without. An id outside the
// target list adds no page.
TEST_F(Onboarding, TheAutomationPageShowsOnlyWithAnAppToAllow) {
    struct Case {
        std::vector<std::string> installed;
        bool automation;
    };
    const Case cases[] = {{{}, false}, {{"com.apple.finder"}, true}, {{"org.other"}, false}};
    for (const auto& c : cases) {
        PermissionsManager installed(
            std::make_shared<AutomationAccess>(std::make_shared<platform::FakeAutomationScripts>()),
            {accessibility, settings, [&c](const std::string& id) {
                 return std::find(c.installed.begin(), c.installed.end(), id) != c.installed.end();
             }});
        OnboardingModel model({.permissions = installed, .preferences = preferences});
        model.advance();
        model.advance();
        EXPECT_EQ(model.state().step, c.automation ? Step::automation : Step::workHours)
            << c.installed.size();
        EXPECT_EQ(model.state().steps().size(), c.automation ? 6u : 5u);
    }
}

// The ring has no target until Tab moves keyboard focus in the active window. The key goes to the
// focused widget when there is one, else to the view. The ring's geometry must cover the focused
// control's rectangle mapped into view coordinates. A mouse click on Skip clears the target.
TEST_F(Onboarding, TabbingShowsAFocusRingAroundTheFocusedControlAndAClickHidesIt) {
    pressReturn();
    ASSERT_EQ(step(), Step::accessibility);
    auto* ring = view->findChild<kit::FocusRing*>();
    ASSERT_NE(ring, nullptr);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    EXPECT_EQ(ring->target(), nullptr);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view.get(),
                    Qt::Key_Tab);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(ring->target(), focused);
    EXPECT_TRUE(ring->geometry().contains(
        QRect(focused->mapTo(view.get(), QPoint(0, 0)), focused->size())));

    QTest::mouseClick(button("skip"), Qt::LeftButton);
    EXPECT_EQ(ring->target(), nullptr);
}

// The fake records each pane it is asked to open. A single click leaves exactly one entry, the
// accessibility pane.
TEST_F(Onboarding, TurningTheBusOnAlsoOpensTheAccessibilitySettings) {
    pressReturn();
    ASSERT_EQ(step(), Step::accessibility);
    button("turnOnAccessibility")->click();
    EXPECT_EQ(settings->opened, std::vector{platform::PrivacySettings::Pane::accessibility});
}

// The held pool keeps this manager's first reading from running, so trust stays unknown, and the
// page shows neither Allowed nor the turn-on button. Trust is set before the reading is let go, so
// the first answer is already trusted. The page then shows Allowed but does not move on by itself.
TEST_F(Onboarding, BeforeTheFirstReadingThePageNeitherAsksNorSaysAllowed) {
    testing::HeldPool pool;
    pool.hold();
    PermissionsManager unread(
        std::make_shared<AutomationAccess>(std::make_shared<platform::FakeAutomationScripts>()),
        {accessibility, settings, [](const std::string&) { return false; }},
        kit::Environment{.pool = &pool});
    OnboardingView early(
        {.permissions = unread, .preferences = preferences, .database = database.get()}, [] {});
    early.show();
    early.model().advance();
    ASSERT_EQ(early.model().state().step, Step::accessibility);
    auto shows = [&](const QString& text) {
        for (auto* label : early.findChildren<QLabel*>()) {
            // isVisibleTo checks visibility relative to this window, whichever page widgets are
            // shown.
            if (label->text() == text && label->isVisibleTo(&early)) return true;
        }
        return false;
    };
    EXPECT_FALSE(shows("Allowed"));
    EXPECT_FALSE(early.findChild<QPushButton*>("turnOnAccessibility")->isVisibleTo(&early));
    // Known and trusted from the start: "Allowed", and the page waits for Continue.
    accessibility->setTrusted(true);
    pool.release();
    pool.settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows("Allowed"); }, 10000));
    EXPECT_EQ(early.model().state().step, Step::accessibility);
}

// A browser that started before the bus was on gives its pages only once it is started again:
// the accessibility page says so, in one sentence, while one runs.
TEST_F(Onboarding, TheAccessibilityPageNamesTheBrowsersToRestart) {
    // Waits for the browser lookup started when the view was built, then delivers its queued
    // result on this thread.
    kit::backgroundPool().waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->model().state().browsersToRestart.empty());

    // Looked for again when the bus is switched.
    runningBrowsers = {"Chromium"};
    // The trust change makes the view look the browsers up again. The same wait and event pass let
    // that second answer arrive before the page is reached.
    grantTrust();
    kit::backgroundPool().waitForDone();
    QCoreApplication::processEvents();
    pressReturn();
    ASSERT_EQ(step(), Step::accessibility);
    auto* notice = view->findChild<QLabel*>("browserRestart");
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    // The browser name is wrapped in the Unicode first-strong-isolate and pop-directional-isolate
    // marks, so a name in another script keeps its own direction inside the sentence.
    EXPECT_EQ(notice->text(), QString::fromUtf8("Web pages of \u2068Chromium\u2069 are recorded "
                                                "after it is restarted once."));
}

// Trust read before the page is reached hides the button and does not skip the page. A second
// trust refresh, which changes nothing, does not move it on either.
TEST_F(Onboarding, AlreadyTrustedTheAccessibilityPageWaitsForContinue) {
    grantTrust();
    pressReturn();
    EXPECT_EQ(step(), Step::accessibility);
    EXPECT_FALSE(button("turnOnAccessibility")->isVisible());
    grantTrust();
    EXPECT_EQ(step(), Step::accessibility);
}

// Each case starts from a fresh in-memory database and view. All the time stores no schedule row
// at all. Either preset is stored as enabled with the matching WorkHours windows, whether the page
// is left by Skip or by Continue.
TEST_F(Onboarding, LeavingTheWorkHoursPageStoresTheChosenPreset) {
    struct Case {
        const char* option;
        const char* leaveBy;
        bool stored;
        const std::vector<WeeklySchedule::Window>* windows;
    };
    const Case cases[] = {
        {"All the time", "continue", false, nullptr},
        {"Weekdays, 9:00\u202FAM–5:00\u202FPM", "skip", true, &WorkHours::weekdaysNineToFive},
        {"Every day, 9:00\u202FAM–5:00\u202FPM", "continue", true,
         &WorkHours::everyDayNineToFive},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        // Replaced before SetUp, so the new view, which takes database.get(), writes into the
        // fresh database.
        database = AppDatabase::inMemory("Test", systemInfo);
        SetUp();
        goTo(Step::workHours);
        for (auto* option : view->findChildren<QRadioButton*>()) {
            if (option->text() == QString::fromUtf8(c.option)) option->click();
        }
        button(c.leaveBy)->click();
        EXPECT_EQ(step(), Step::calendar);
        if (!c.stored) {
            EXPECT_EQ(storedSchedules(), 0);
            continue;
        }
        auto stored = storedWorkHours();
        EXPECT_TRUE(stored.enabled);
        EXPECT_EQ(stored.windows, *c.windows);
    }
}

// Without a calendar file the page offers "Open Settings"; where nothing shows folders, the
// page says so with the folder, which it names either way.
TEST_F(Onboarding, OpenSettingsNamesTheFolderWhereNothingShowsFolders) {
    // A calendar service over a fake event store whose access is denied makes the calendar page
    // offer Open Settings. The folder label shows the path in both cases, and a click counts once
    // on the store. Only without a folder viewer does the unopenedFolder line appear, ending with
    // a newline and the path, and selectable with the mouse so the path can be copied.
    const std::string folder = "/home/sam/.local/share/Kelto/calendars";
    for (bool folderViewer : {true, false}) {
        SCOPED_TRACE(folderViewer);
        auto store = std::make_shared<platform::FakeEventStore>();
        store->setAuthorization(platform::CalendarAuthorization::denied);
        CalendarService calendar(*database, store);
        platform::FakeWorkspace workspace;
        workspace.folderViewer = folderViewer;
        view = std::make_unique<OnboardingView>(
            OnboardingModel::Services{.permissions = permissions,
                                      .preferences = preferences,
                                      .database = database.get(),
                                      .calendar = &calendar,
                                      .workspace = &workspace,
                                      .calendarFolder = folder},
            [] {});
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        goTo(Step::calendar);
        auto* named = view->findChild<QLabel*>("calendarFolder");
        ASSERT_TRUE(named);
        EXPECT_TRUE(named->isVisible());
        EXPECT_TRUE(named->text().contains(QString::fromStdString(folder)));
        QPushButton* openSettings = nullptr;
        for (auto* b : view->findChildren<QPushButton*>()) {
            if (b->text() == QStringLiteral("Open Settings")) openSettings = b;
        }
        ASSERT_TRUE(openSettings && openSettings->isVisible());
        openSettings->click();
        EXPECT_EQ(store->settingsOpened, 1);
        auto* line = view->findChild<QLabel*>("unopenedFolder");
        ASSERT_TRUE(line);
        if (folderViewer) {
            kit::backgroundPool().waitForDone();
            QApplication::processEvents();
            EXPECT_FALSE(line->isVisible());
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return line->isVisible(); }, 5000));
            EXPECT_TRUE(line->text().endsWith(QString::fromStdString("\n" + folder)));
            EXPECT_TRUE(line->textInteractionFlags() & Qt::TextSelectableByMouse);
        }
        // The view holds pointers to the calendar service and workspace, which are local to this
        // pass, so it is destroyed before they go out of scope.
        view.reset();
    }
}

}  // namespace
}  // namespace kelto
