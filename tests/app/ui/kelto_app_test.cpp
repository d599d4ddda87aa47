#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <future>
#include <stop_token>
#include <thread>

#include "app/activation_policy.h"
#include "app/kelto_app.h"
#include "app/tray.h"
#include "core/quit_token.h"
#include "menubar/menu_bar_view.h"
#include "menubar/program_actions.h"
#include "platform/accessibility.h"
#include "platform/handed_over_start.h"
#include "schedules/schedule_store.h"
#include "settings/delete_range_task.h"
#include "settings/general_settings_view.h"
#include "settings/privacy_settings_view.h"
#include "settings/settings_window.h"
#include "settings/work_hours_pane.h"
#include "shell/kit/background_pool.h"
#include "shell/kit/content_unavailable.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/preferences.h"
#include "shell/window_router.h"
#include "storage/app_database.h"
#include "storage/data_maintenance.h"
#include "storage/storage_test_support.h"
#include "support/app_state_fakes.h"
#include "support/log_capture.h"
#include "support/scoped_environment.h"
#include "tracking/tracking_engine.h"

namespace kelto {
namespace {

// The program over fakes, on a desktop without a tray host (offscreen has none).
struct Program : testing::AppStateFakes {
    std::unique_ptr<KeltoApp> app;

    void start() {
        app = std::make_unique<KeltoApp>(platform(), defaults);
        app->start();
    }
    ~Program() {
        for (auto* window : QApplication::topLevelWidgets()) window->close();
        QApplication::processEvents();
        resetQuitForTesting();
    }
    bool isOpen(const QString& id) {
        auto* window = app->router().window(id);
        return window && window->isVisible();
    }
};

TEST(KeltoApp, WithoutATrayHostTheMainWindowOpensAndItsMenuReachesEverything) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    Program program;
    program.defaults.set("onboarding.completed", true);
    program.start();
    // Once the start has seen that no erasure was left to finish.
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.isOpen(WindowRouter::main); }));
    auto* window = qobject_cast<QMainWindow*>(program.app->router().window(WindowRouter::main));
    ASSERT_NE(window, nullptr);
    QMenu* menu = nullptr;
    for (auto* action : window->menuBar()->actions()) {
        if (action->text() == "Kelto") menu = action->menu();
    }
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    QStringList rows;
    for (auto* action : menu->actions()) rows << action->text();
    for (const char* row : {"Pause Tracking", "For 15 Minutes", "Settings…", "Quit Kelto"}) {
        EXPECT_TRUE(rows.contains(row)) << row << " in " << rows.join("|").toStdString();
    }
    // Settings offer nothing to show next to an icon that is not there.
    auto* settings = program.app->router().open(WindowRouter::settings);
    ASSERT_NE(settings, nullptr);
    auto* tray = settings->findChild<GeneralSettingsView*>()->findChild<QWidget*>("traySection");
    ASSERT_NE(tray, nullptr);
    EXPECT_TRUE(tray->isHidden());
}

TEST(KeltoApp, TheSetupOpensAtStartUntilItIsFinished) {
    struct Case {
        const char* name;
        std::optional<platform::DefaultsValue> completed;
        bool harness;
        bool opens;
    };
    const Case cases[] = {
        {"fresh profile", std::nullopt, false, true},          {"finished", true, false, false},
        {"stored as text", std::string("yes"), false, false},  {"unfinished", false, false, true},
        {"under the test harness", std::nullopt, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<testing::ScopedEnvironment> harness;
        if (c.harness) harness.emplace(AppState::kTestHarnessVariable, "1");
        Program program;
        if (c.completed) program.defaults.set("onboarding.completed", *c.completed);
        program.start();
        EXPECT_EQ(program.isOpen(WindowRouter::onboarding), c.opens);
    }
}

// Without a tray host the main window stands in for the icon, but it comes once the first setup
// is closed, never over it.
TEST(KeltoApp, WithoutATrayHostTheMainWindowComesAfterTheSetup) {
    Program program;
    program.start();
    ASSERT_TRUE(program.isOpen(WindowRouter::onboarding));
    // The start has seen that no erasure was left to finish: nothing holds the window back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Erasures::instance().running() == 0; }));
    QApplication::processEvents();
    EXPECT_FALSE(program.isOpen(WindowRouter::main));
    program.app->router().window(WindowRouter::onboarding)->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.isOpen(WindowRouter::main); }));
}

// The restart hint compares the stored tracking values with those the program started with, not
// with what the store held when Settings last opened.
TEST(KeltoApp, TheRestartHintStaysUntilTheProgramStartsAgain) {
    Program program;
    program.defaults.set("onboarding.completed", true);
    program.start();
    const auto openGeneral = [&] {
        program.app->router().open(WindowRouter::settings);
        auto* window = program.app->router().window(WindowRouter::settings);
        return window ? window->findChild<GeneralSettingsView*>() : nullptr;
    };
    GeneralSettingsView* general = openGeneral();
    ASSERT_NE(general, nullptr);
    EXPECT_FALSE(general->model().state().needsRelaunch());
    general->model().setIdleMinutes(15);
    EXPECT_TRUE(general->model().state().needsRelaunch());

    QPointer<QWidget> closed = program.app->router().window(WindowRouter::settings);
    closed->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.isNull(); }));
    general = openGeneral();
    ASSERT_NE(general, nullptr);
    EXPECT_TRUE(general->model().state().needsRelaunch());
    auto* hint = general->findChild<QWidget*>("restartRow");
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->isHidden());

    // Set back to the start-up value: nothing waits for a restart.
    general->model().setIdleMinutes(5);
    EXPECT_FALSE(general->model().state().needsRelaunch());
}

// Quitting right after an edit of the work hours: the pane's pending save is made before the
// background work is waited for, and nothing is left to run once the program is gone (it would
// write through a closed database).
TEST(KeltoApp, QuittingSavesAPendingEditBeforeTheBackgroundWorkIsWaitedFor) {
    Program program;
    program.defaults.set("onboarding.completed", true);
    program.start();
    program.app->router().open(WindowRouter::settings);
    auto* window =
        qobject_cast<SettingsWindow*>(program.app->router().window(WindowRouter::settings));
    ASSERT_NE(window, nullptr);
    auto* pane = window->findChild<WorkHoursPane*>();
    ASSERT_NE(pane, nullptr);
    WorkHoursModel& model = pane->model();
    model.appear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.state().isLoaded; }));
    const std::vector<WeeklySchedule::Window> hours{{2, 8 * 60, 12 * 60}};
    model.setWindows(hours);
    ASSERT_TRUE(model.hasPendingSave());

    EXPECT_TRUE(program.app->finishQuitting(std::chrono::seconds(10)));
    program.app.reset();
    EXPECT_EQ(kit::backgroundPool().activeThreadCount(), 0);
    kit::backgroundPool().waitForDone();

    auto database = AppDatabase::openOnDisk(program.systemInfo);
    auto stored = database->pool().read(
        [&](db::Connection& c) { return ScheduleStore::workHours(c, database->localDevice().id); });
    EXPECT_EQ(stored.windows, hours);
}

// An application whose windows never answer a read until the test lets them.
struct UnansweringAccessibility : platform::Accessibility {
    std::shared_future<void> answer;
    mutable std::atomic<bool> asked = false;

    bool isProcessTrusted() const override { return true; }
    platform::AccessibilityElementRef application(std::int32_t, float) const override {
        asked = true;
        answer.wait();
        return nullptr;
    }
};

// A context read stuck on another application holds up quitting no longer than the rest of the
// background work; the program is then told not to destroy what the read still uses.
TEST(KeltoApp, QuittingWaitsForAStuckContextReadOnlyUpToItsLimit) {
    Program program;
    program.defaults.set("onboarding.completed", true);
    std::promise<void> answer;
    auto accessibility = std::make_shared<UnansweringAccessibility>();
    accessibility->answer = answer.get_future().share();
    auto platform = program.platform();
    platform.accessibility = accessibility;
    program.workspace.setFrontmost(platform::RunningApplication{
        .pid = 4242, .bundleIdentifier = "org.example.Editor", .localizedName = "Editor"});
    program.app = std::make_unique<KeltoApp>(platform, program.defaults);
    program.app->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return accessibility->asked.load(); }, 10000));

    EXPECT_FALSE(program.app->finishQuitting(std::chrono::milliseconds(200)));
    answer.set_value();
    EXPECT_TRUE(program.app->state().tracking()->fetchPool().waitForDone(10000));
}

// Every thread of the background pool taken until release: work started meanwhile waits.
class HeldBackgroundPool {
public:
    HeldBackgroundPool() {
        QThreadPool& pool = kit::backgroundPool();
        for (int i = 0; i < pool.maxThreadCount(); ++i) {
            platform::startHandedOver(pool, [gate = gate_] { gate.wait(); });
        }
    }
    ~HeldBackgroundPool() { release(); }
    void release() {
        if (std::exchange(released_, true)) return;
        opened_.set_value();
    }

private:
    std::promise<void> opened_;
    std::shared_future<void> gate_ = opened_.get_future().share();
    bool released_ = false;
};

// A start goes on in the background with an erasure that quitting cut short: its constructor
// returns first, the Privacy pane shows it under way, the main window (asked for at start
// without a tray host) waits for its end and the popover leaves today's activity out till then.
// Quitting stops it after its step; the next start finishes it, opens the window and gives the
// pane its count.
TEST(KeltoApp, AnErasureLeftUnfinishedGoesOnInTheBackgroundAndHoldsTheMainWindowBack) {
    Program program;
    program.defaults.set("onboarding.completed", true);
    std::vector<ActivitySegment> segments;
    const double now = secondsSince1970(currentDate());
    for (int i = 0; i < DataMaintenance::kRowsPerUnit + 20; ++i) {
        segments.push_back(testing::segment("s" + std::to_string(i), "erased", now - 7200 + i, 1));
    }
    {
        auto database = AppDatabase::openOnDisk(program.systemInfo);
        database->write([&](SyncWriter& w) {
            for (const auto& s : segments) w.save(s);
        });
        std::stop_source quit;
        quit.request_stop();
        ASSERT_FALSE(
            DataMaintenance(*database, quit.get_token())
                .erase({.interval = std::nullopt, .days = std::nullopt, .before = currentDate()})
                .finished);
    }
    auto erasedLeft = [&] {
        return testing::readOne<std::int64_t>(
            *program.app->state().database(),
            "SELECT COUNT(*) FROM activity_segment WHERE deleted = 0 AND app_id = 'erased'");
    };
    auto privacyPane = [&] {
        auto* window =
            qobject_cast<SettingsWindow*>(program.app->router().open(WindowRouter::settings));
        window->tabs()->setCurrentIndex(4);
        QApplication::processEvents();
        return window->findChild<PrivacySettingsView*>();
    };
    auto privacyResult = [&] {
        auto* result = privacyPane()->findChild<QLabel*>("result");
        return result && !result->isHidden() ? result->text() : QString();
    };
    // The pane's buttons that would delete or export what the erasure takes, enabled or not.
    auto privacyButtons = [&] {
        QStringList enabled;
        for (const char* name : {"exportEverything", "deleteRange", "deleteAll"}) {
            auto* button = privacyPane()->findChild<QPushButton*>(name);
            if (button && button->isEnabled()) enabled << name;
        }
        return enabled;
    };

    {
        HeldBackgroundPool held;
        program.start();
        EXPECT_EQ(Erasures::instance().running(), 1);
        EXPECT_EQ(privacyResult(), "Deleting…");
        EXPECT_EQ(privacyButtons(), QStringList());
        EXPECT_FALSE(program.isOpen(WindowRouter::main));
        EXPECT_EQ(erasedLeft(), static_cast<std::int64_t>(segments.size()));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            auto* standIn = program.app->router().standIn(WindowRouter::main);
            return standIn && standIn->isVisible();
        }));
        // The quit asks it to stop before its work can start.
        std::thread releaser([&] {
            while (!program.app->state().database()->stopToken().stop_requested()) {
                std::this_thread::yield();
            }
            held.release();
        });
        EXPECT_TRUE(program.app->finishQuitting(std::chrono::seconds(30)));
        releaser.join();
    }
    EXPECT_GT(erasedLeft(), 0);
    program.app.reset();
    // The stand-in read the database that went with the program: it went first.
    for (auto* window : QApplication::topLevelWidgets()) {
        EXPECT_NE(window->objectName().toStdString(), "finishingErasure");
    }
    QApplication::processEvents();
    resetQuitForTesting();
    EXPECT_EQ(Erasures::instance().running(), 0);
    EXPECT_EQ(Erasures::instance().finishedAtStart(), std::nullopt);

    {
        HeldBackgroundPool held;
        program.start();
        program.app->showMainWindow();
        EXPECT_FALSE(program.isOpen(WindowRouter::main));
        // Asked for, the window says at once in its place what goes on, and goes when it opens.
        auto standIn = [&] { return program.app->router().standIn(WindowRouter::main); };
        ASSERT_TRUE(QTest::qWaitFor([&] { return standIn() && standIn()->isVisible(); }));
        const QString shown = standIn()->findChild<kit::ContentUnavailable*>()->title();
        EXPECT_EQ(shown, "Finishing the erasure you asked for…");
        // The popover opens, without today's activity.
        program.app->tray()->togglePopover();
        auto* popover = program.app->tray()->popover()->findChild<MenuBarView*>();
        ASSERT_NE(popover, nullptr);
        auto showsToday = [&] {
            return std::ranges::count(popover->items(), PopoverItem::todaySummary) == 1;
        };
        EXPECT_FALSE(showsToday());
        held.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return program.isOpen(WindowRouter::main); }, 30000));
        EXPECT_EQ(standIn(), nullptr);
        EXPECT_TRUE(showsToday());
        program.app->tray()->popover()->hide();
    }
    EXPECT_EQ(erasedLeft(), 0);
    EXPECT_EQ(Erasures::instance().finishedAtStart(), std::optional<std::int64_t>(segments.size()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Erasures::instance().running() == 0; }, 30000));
    EXPECT_EQ(privacyResult(),
              QString("Finished the erasure you asked for: deleted %1 segments.")
                  .arg(segments.size()));
    EXPECT_EQ(privacyButtons(), QStringList({"exportEverything", "deleteRange", "deleteAll"}));
    Erasures::instance().finishAtStart(std::nullopt);
}

// From the moment an erasure is confirmed in Settings, nothing shows what it takes: the open
// main window goes, a stand-in says why in its place, asking for the window brings the stand-in
// and the popover leaves today's activity out. At its end the window opens again.
TEST(KeltoApp, AnErasureConfirmedInSettingsHoldsTheMainWindowBackUntilItEnds) {
    Program program;
    program.defaults.set("onboarding.completed", true);
    const double now = secondsSince1970(currentDate());
    {
        auto database = AppDatabase::openOnDisk(program.systemInfo);
        database->write([&](SyncWriter& w) {
            w.save(testing::segment("erased", "erased", now - 7200, 60));
        });
    }
    program.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Erasures::instance().running() == 0; }, 30000));
    program.app->showMainWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.isOpen(WindowRouter::main); }));
    QPointer<QWidget> shown = program.app->router().window(WindowRouter::main);
    program.app->tray()->togglePopover();
    auto* popover = program.app->tray()->popover()->findChild<MenuBarView*>();
    ASSERT_NE(popover, nullptr);
    auto showsToday = [&] {
        return std::ranges::count(popover->items(), PopoverItem::todaySummary) == 1;
    };
    EXPECT_TRUE(showsToday());

    AppDatabase& database = *program.app->state().database();
    {
        HeldBackgroundPool held;
        eraseInBackground(database, program.app->state().tracking(),
                          {.interval = std::nullopt, .days = std::nullopt, .before = currentDate()},
                          kit::backgroundPool(), {});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(shown.isNull());
        EXPECT_FALSE(program.isOpen(WindowRouter::main));
        auto standIn = [&] { return program.app->router().standIn(WindowRouter::main); };
        ASSERT_NE(standIn(), nullptr);
        EXPECT_TRUE(standIn()->isVisible());
        EXPECT_EQ(standIn()->findChild<kit::ContentUnavailable*>()->title(),
                  "Erasing the activity you chose…");
        EXPECT_EQ(program.app->router().open(WindowRouter::main), standIn());
        EXPECT_FALSE(showsToday());
        held.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return program.isOpen(WindowRouter::main); }, 30000));
        EXPECT_EQ(standIn(), nullptr);
        EXPECT_TRUE(showsToday());
    }
    EXPECT_EQ(Erasures::instance().running(), 0);
    EXPECT_EQ(testing::readOne<std::int64_t>(
                  database, "SELECT COUNT(*) FROM activity_segment WHERE app_id = 'erased'"),
              0);
    program.app->tray()->popover()->hide();
}

// Delete All confirmed in Settings while another program holds the database, which it keeps
// across the next tries: the erasure waits for it, the main window stays held back with its
// stand-in saying what it waits for, and once the lock goes the erasure ends, the window opens
// again and the pane shows the count.
TEST(KeltoApp, AnErasureConfirmedInSettingsUnderAnotherProgramsLockGoesOnOnceTheLockGoes) {
    Program program;
    program.defaults.set("onboarding.completed", true);
    const double now = secondsSince1970(currentDate());
    {
        auto database = AppDatabase::openOnDisk(program.systemInfo);
        database->write([&](SyncWriter& w) {
            for (int i = 0; i < 3; ++i) {
                w.save(testing::segment("s" + std::to_string(i), "erased", now - 7200 + i, 1));
            }
        });
    }
    program.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.isOpen(WindowRouter::main); }, 30000));
    AppDatabase& database = *program.app->state().database();
    auto* settings =
        qobject_cast<SettingsWindow*>(program.app->router().open(WindowRouter::settings));
    settings->tabs()->setCurrentIndex(4);
    PrivacySettingsModel& pane = settings->findChild<PrivacySettingsView*>()->model();
    auto standIn = [&] { return program.app->router().standIn(WindowRouter::main); };
    auto saysItWaits = [&] {
        auto* wait = standIn() ? standIn()->findChild<QLabel*>("erasureWait") : nullptr;
        return wait && wait->isVisible();
    };

    SQLite::Database other(database.location()->string(), SQLite::OPEN_READWRITE);
    other.setBusyTimeout(5000);
    other.exec("BEGIN EXCLUSIVE");
    testing::LogCapture privacy("privacy");
    pane.deleteAll();
    // The first try and one after it meet the lock.
    const std::string waits = "waits for another program's lock";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return privacy.occurrences(waits) >= 2 || !pane.state().deletingAll; }, 60000));
    ASSERT_TRUE(pane.state().deletingAll) << privacy.text();
    EXPECT_FALSE(program.isOpen(WindowRouter::main));
    ASSERT_TRUE(QTest::qWaitFor(saysItWaits));
    EXPECT_EQ(Erasures::instance().running(), 1);
    EXPECT_EQ(pane.state().result, std::nullopt);
    {
        // Kept from the refusal on: a kill now leaves it to the next start, which erases it.
        db::testing::TemporaryFolder killed;
        const auto copy = killed.path() / "kelto.sqlite";
        for (const std::string suffix : {"", "-wal", ".erasures"}) {
            std::filesystem::copy_file(database.location()->string() + suffix,
                                       copy.string() + suffix);
        }
        AppDatabase next(db::Pool::open(copy, AppDatabase::configuration()), copy, "Mac",
                         program.systemInfo);
        EXPECT_EQ(DataMaintenance(next).resumeUnfinished(),
                  (std::optional(DataMaintenance::Erased{3, true})));
    }

    other.exec("COMMIT");
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.isOpen(WindowRouter::main); }, 60000));
    EXPECT_EQ(standIn(), nullptr);
    EXPECT_EQ(Erasures::instance().waitingForLock(), 0);
    EXPECT_EQ(testing::readOne<std::int64_t>(
                  database, "SELECT COUNT(*) FROM activity_segment WHERE app_id = 'erased'"),
              0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.state().deletingAll; }));
    EXPECT_EQ(pane.state().result,
              (PrivacySettingsModel::Result{QString("Deleted 3 segments."), false}));
}

// The program quits while an erasure confirmed in Settings still waits for another program's
// lock, before the database could store it: the next start erases what was stored when the user
// asked before the main window opens, and nothing stored after.
TEST(KeltoApp, AnErasureThatWaitsForALockAsTheProgramQuitsIsFinishedByTheNextStart) {
    Program program;
    program.defaults.set("onboarding.completed", true);
    const double now = secondsSince1970(currentDate());
    auto save = [&](const std::string& id, const std::string& app) {
        auto database = AppDatabase::openOnDisk(program.systemInfo);
        database->write(
            [&](SyncWriter& w) { w.save(testing::segment(id, app, now - 7200, 60)); });
    };
    save("asked about", "erased");
    program.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.isOpen(WindowRouter::main); }, 30000));
    const std::string file = program.app->state().database()->location()->string();
    SQLite::Database other(file, SQLite::OPEN_READWRITE);
    other.setBusyTimeout(5000);
    other.exec("BEGIN EXCLUSIVE");
    testing::LogCapture privacy("privacy");
    eraseInBackground(*program.app->state().database(), program.app->state().tracking(),
                      {.interval = std::nullopt, .days = std::nullopt, .before = currentDate()},
                      kit::backgroundPool(), {});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return privacy.occurrences("waits for another program's lock") > 0 ||
                   Erasures::instance().running() == 0;
        },
        60000));
    ASSERT_EQ(Erasures::instance().running(), 1) << privacy.text();
    EXPECT_TRUE(program.app->finishQuitting(std::chrono::seconds(30)));
    program.app.reset();
    QApplication::processEvents();
    resetQuitForTesting();
    other.exec("COMMIT");
    save("recorded since", "kept");

    program.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.isOpen(WindowRouter::main); }, 30000));
    AppDatabase& database = *program.app->state().database();
    EXPECT_EQ(testing::readOne<std::int64_t>(
                  database, "SELECT COUNT(*) FROM activity_segment WHERE app_id = 'erased'"),
              0);
    EXPECT_EQ(testing::readOne<std::int64_t>(
                  database, "SELECT COUNT(*) FROM activity_segment WHERE app_id = 'kept'"),
              1);
    EXPECT_EQ(Erasures::instance().finishedAtStart(), std::optional<std::int64_t>(1));
    auto* settings =
        qobject_cast<SettingsWindow*>(program.app->router().open(WindowRouter::settings));
    settings->tabs()->setCurrentIndex(4);
    EXPECT_EQ(settings->findChild<PrivacySettingsView*>()->model().state().result,
              (PrivacySettingsModel::Result{
                  QString("Finished the erasure you asked for: deleted 1 segment."), false}));
    Erasures::instance().finishAtStart(std::nullopt);
}

TEST(ActivationPolicy, TheLastCountedWindowToCloseMakesTheProgramTrayOnly) {
    std::vector<bool> switches;
    ActivationPolicy policy([&](bool regular) { switches.push_back(regular); });
    policy.windowDidAppear();
    policy.windowDidAppear();
    EXPECT_EQ(policy.openWindows(), 2);
    policy.windowDidDisappear();
    EXPECT_EQ(switches, (std::vector{true, true}));
    policy.windowDidDisappear();
    policy.windowDidDisappear();
    EXPECT_EQ(policy.openWindows(), 0);
    EXPECT_EQ(switches, (std::vector{true, true, false, false}));
}

// Sections arrive after the popover shows: it grows, and stays at the edge it was opened at.
TEST(Tray, ThePopoverKeepsToItsAnchorAsItGrows) {
    testing::AppStateFakes fakes;
    AppState state(fakes.platform());
    WindowRouter router;
    kit::Preferences preferences(fakes.defaults);
    ProgramActions actions({.router = router, .preferences = preferences, .quit = {}});
    QWidget* content = nullptr;
    Tray tray(state, actions, {.makePopover = [&] {
                  content = new QWidget;
                  content->setFixedSize(300, 200);
                  return content;
              }});
    // Without a tray host the popover opens at the pointer, here where a bottom panel's icon is.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint pointer(screen.center().x(), screen.bottom() - 2);
    QCursor::setPos(pointer);
    ASSERT_EQ(QCursor::pos(), pointer);
    tray.togglePopover();
    QWidget* popover = tray.popover();
    ASSERT_NE(popover, nullptr);
    const int bottom = popover->geometry().bottom();
    EXPECT_LT(bottom, pointer.y());

    content->setFixedSize(300, 320);  // today's rows and the next event arrive
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover->height() == 320; }, 5000));
    EXPECT_EQ(popover->geometry().bottom(), bottom);
    EXPECT_TRUE(screen.contains(popover->geometry()));
    popover->hide();
}

TEST(Tray, TheToolTipNamesTheProgramAndItsTitle) {
    EXPECT_EQ(Tray::toolTip(std::nullopt), "Kelto");
    EXPECT_EQ(Tray::toolTip(QString("1h 05m")), "Kelto, 1h 05m");
}

// The icon carries plain text, which every tray shows as it is; only text that Qt's own
// tooltip would take for markup is escaped.
TEST(Tray, TheIconCarriesPlainTextUnlessItLooksLikeMarkup) {
    struct Case {
        QString text;
        QString carried;
    } cases[] = {
        {"Kelto", "Kelto"},
        {"Kelto, 1h 05m", "Kelto, 1h 05m"},
        {"Kelto, R&D < 5", "Kelto, R&D < 5"},
        {"Kelto, <b>Inbox</b>", kit::tooltipText("Kelto, <b>Inbox</b>")},
    };
    for (const auto& c : cases) {
        const QString carried = Tray::trayToolTip(c.text);
        EXPECT_EQ(carried, c.carried) << c.text.toStdString();
        // Whatever the tray does with it, it reads as the text.
        QTextDocument shown;
        if (Qt::mightBeRichText(carried)) {
            shown.setHtml(carried);
        } else {
            shown.setPlainText(carried);
        }
        EXPECT_EQ(shown.toPlainText(), c.text) << c.text.toStdString();
    }
}

}  // namespace
}  // namespace kelto
