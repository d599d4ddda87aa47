// The tray's popover in the situations it is made for: a failed start-up, the accessibility
// bus off, a pause, outside work hours, a meeting soon, an ordinary day with the pause choices
// open, a row reached with Tab. Each shot has a database of its own holding today's activity,
// so that pausing or work hours never leak into another shot.

#include <QApplication>
#include <QKeyEvent>
#include <QThreadPool>
#include <QVBoxLayout>

#include "activity_dataset.h"
#include "calendar/calendar_service.h"
#include "core/activity_segment.h"
#include "core/project.h"
#include "core/schedule.h"
#include "core/schedule_window.h"
#include "menubar/menu_bar_title.h"
#include "menubar/menu_bar_view.h"
#include "menubar/pause_menu_view.h"
#include "menubar/menu_row.h"
#include "platform/fake/fake_accessibility.h"
#include "platform/fake/fake_automation_scripts.h"
#include "platform/fake/fake_event_store.h"
#include "platform/fake/fake_privacy_settings.h"
#include "platform/fake/fake_system_event_source.h"
#include "platform/fake/fake_system_info.h"
#include "platform/fake/fake_updater.h"
#include "platform/fake/fake_workspace.h"
#include "shell/kit/app_icon_view.h"
#include "shell/kit/background_pool.h"
#include "shell/permissions_manager.h"
#include "shell/update_manager.h"
#include "shell/window_router.h"
#include "shot.h"
#include "theme_icons.h"
#include "storage/local_settings.h"
#include "tracking/tracking_engine.h"

namespace kelto::shots {
namespace {

// The window the editor shows.
class EditorWindow : public ContextProvider {
public:
    // It accepts every app and gives the editor's window title to each one except "chromium",
    // which gets no context.
    bool canHandle(std::string_view) const override { return true; }
    std::optional<ActivityContext> context(const AppIdentity& app) const override {
        // A browser the accessibility bus does not show gives no page.
        if (app.bundleID == "chromium") return std::nullopt;
        return ActivityContext::title("release-notes.md — ~/src/kelto/docs");
    }
};

// The defaults describe an ordinary day: trusted, not paused, no error, no focus. When `meetingIn`
// is unset, the scene still adds a meeting 130 minutes ahead.
struct Situation {
    std::optional<std::string> startupError = std::nullopt;
    bool trusted = true;
    bool paused = false;
    bool outsideWorkHours = false;
    // Minutes from now to the meeting shown; none: no meeting today.
    std::optional<double> meetingIn = std::nullopt;
    bool pauseChoicesOpen = false;
    // Access was asked for a while ago and the bus still does not answer.
    bool relaunchHint = false;
    // A browser in front that started before the accessibility bus was on.
    bool browserToRestart = false;
    // The activity's project, shown as the heading ("menuBar.format" = project).
    std::optional<std::string> project = std::nullopt;
    // The row Tab stops at, from the top of the popover; none: no keyboard focus.
    std::optional<QString> tabTo = std::nullopt;
};

// The popover with every service it reads, over a database of its own.
class PopoverScene : public QWidget {
public:
    // Setup runs in a fixed order. First the icons and the accessibility trust, then the
    // permissions manager on a clock of its own, then updates. After that come either the start-up
    // error, or an in-memory database with the engine, calendar and title, and last the view that
    // reads them all.
    PopoverScene(Context& c, const Situation& situation)
        : now_(c.now),
          permissionsNow_(c.now),
          wantsRelaunchHint_(situation.relaunchHint),
          wantsPauseChoices_(situation.pauseChoicesOpen),
          tabTo_(situation.tabTo) {
        kit::AppIcons::setSource(themeIcons({{"com.vendor.editor", "accessories-text-editor"},
                                             {"com.vendor.browser", "web-browser"},
                                             {"com.vendor.terminal", "utilities-terminal"},
                                             {"com.vendor.ide", "applications-development"}}));
        accessibility_->setTrusted(situation.trusted);
        permissions_ = std::make_unique<PermissionsManager>(
            std::make_shared<AutomationAccess>(std::make_shared<platform::FakeAutomationScripts>()),
            PermissionsManager::System{.accessibility = accessibility_,
                                       .settings =
                                           std::make_shared<platform::FakePrivacySettings>(),
                                       .isInstalled = [](const std::string&) { return false; }},
            kit::Environment{.now = [this] { return permissionsNow_; }});
        // Access is requested, the permissions clock moves 15 seconds on, and a refresh lets the
        // manager see that the request has gone unanswered for that long.
        if (situation.relaunchHint) {
            permissions_->requestAccessibility();
            permissionsNow_ = permissionsNow_ + 15.0;
            permissions_->refresh();
        }
        updater_->signingKey = false;
        updates_ = std::make_unique<UpdateManager>(false, updater_, nullptr);
        MenuBarView::Services services{.permissions = *permissions_, .updates = *updates_};
        // These writes go to the pass's fresh defaults from the runner, so the format set here is
        // overwritten only for this shot.
        c.defaults.set("onboarding.completed", true);
        c.defaults.set("menuBar.format", std::string("todayTotal"));

        if (situation.startupError) {
            services.startupError = situation.startupError;
        } else {
            database_ = AppDatabase::inMemory("Studio", platform::FakeSystemInfo("Studio", "Desktop1,1"));
            // The dataset stops 12 minutes (720 s) before now, and the engine's activity starts
            // there, so the current activity is 12 minutes old.
            const Date start = now_ - 12 * 60.0;
            dataset::write(*database_, c.calendar,
                           {.begin = c.calendar.startOfDay(now_), .end = start, .seed = 7});
            if (situation.outsideWorkHours) workHoursUntilNoon(c.calendar);
            makeEngine(c, start, situation.browserToRestart);
            events_->setCalendars({{"work", "Work", std::nullopt, Rgb{0.85, 0.3, 0.25}, false}});
            // A set `meetingIn` puts the meeting that many minutes ahead; without it the meeting
            // is 130 minutes ahead.
            if (situation.meetingIn) events_->setEvents({meeting(*situation.meetingIn)});
            else events_->setEvents({meeting(130)});
            calendar_ = std::make_unique<CalendarService>(*database_, events_);
            // The heading switches to the project format. The project is stored only once the
            // engine reports its current activity, because storing needs that activity's segment.
            if (situation.project) {
                c.defaults.set("menuBar.format", std::string("project"));
                // Once the activity is recorded, it is stored in the project.
                QObject::connect(engine_.get(), &TrackingEngine::currentChanged, this,
                                 [this, name = *situation.project] { storeInProject(name); });
            }
            // The title is started only after the engine it reads exists, and it runs on the
            // scene's fixed clock.
            title_ = std::make_unique<MenuBarTitle>(*database_, *engine_, c.defaults,
                                                   clock(c));
            title_->start();
            services.database = database_.get();
            services.tracking = engine_.get();
            services.calendar = calendar_.get();
            services.title = title_.get();
        }
        // The view is a child of the scene but is deleted first in the destructor, before the
        // services it was given.
        view_ = new MenuBarView(services, router_, c.preferences,
                                MenuBarView::Actions{.quit = [] {}, .relaunch = [] {}}, clock(c),
                                this);
        view_->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // A fixed-size constraint makes the scene take the popover's size hint, which is the size
        // the runner uses since the shot gives none.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addWidget(view_);

        if (engine_) {
            // The pause comes after the view exists and lasts until 17:00 on the day of the date
            // the code names.
            if (situation.paused) engine_->pause(c.calendar.date(2025, 12, 10, 17, 0));
        }
    }
    // Teardown follows the dependencies. The view and title go first, then the shared pool is
    // waited on, then the calendar and engine are released and the engine's own fetch pool drains;
    // the database member goes afterwards.
    ~PopoverScene() override {
        delete view_;
        title_.reset();
        // Their reads use the database: they end before it goes.
        kit::backgroundPool().waitForDone();
        calendar_.reset();
        engine_.reset();
        fetches_.waitForDone();
    }

    // The engine has made its pass and the popover has what it reads (today's figures
    // included: the read the opened popover started has ended).
    bool ready() {
        // For the relaunch hint, this waits until the manager suggests a relaunch. With a start-up
        // error there is no engine, and nothing more is awaited.
        if (wantsRelaunchHint_ && !permissions_->state().suggestsRelaunch) return false;
        if (!engine_) return true;
        // Each opening closes the choices: they are opened once the popover shows.
        if (wantsPauseChoices_ && view_->isVisible()) {
            wantsPauseChoices_ = false;
            view_->findChild<PauseMenuView*>()->header()->click();
            return false;
        }
        // Each call presses Tab up to 40 times; if the row is not reached, settle calls again on
        // its next round.
        if (tabTo_ && !tabbed()) return false;
        // The popover is ready when the engine has left its starting state, the title has text,
        // and both background pools are idle.
        return engine_->status().kind != TrackingStatus::Kind::starting &&
               (!title_ || title_->text().has_value()) &&
               kit::backgroundPool().activeThreadCount() == 0 &&
               kit::AppIcons::reader().activeThreadCount() == 0;
    }

private:
    // Presses Tab, as the user would, until the row asked for has the focus; whether it has.
    bool tabbed() {
        // Focus only moves within the active window, so nothing is pressed before the scene
        // becomes active.
        if (!isActiveWindow()) return false;
        for (int step = 0; step < 40; ++step) {
            auto* focused = qobject_cast<MenuRow*>(QApplication::focusWidget());
            if (focused && focused->title() == *tabTo_) return true;
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            // The key goes to the focused widget, or to the scene when nothing has focus yet.
            QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget()
                                                                : this,
                                    &tab);
        }
        return false;
    }

    // The view and title see the fixed `now_`, and the calendar is copied into the lambda.
    kit::Environment clock(const Context& c) const {
        return {[this] { return now_; }, [calendar = c.calendar] { return calendar; }};
    }

    // Starts the editor's activity at `start` and shows the popover at `now`.
    void makeEngine(const Context& c, Date start, bool browserToRestart) {
        // The editor, with pid 11, is in front. For a browser to restart, pid 12 gets an element
        // that comes from the window system, and "chromium" is put in front instead, so the
        // provider above gives it no page.
        workspace_.setFrontmost(platform::RunningApplication{11, "com.vendor.editor", "Text Editor"});
        if (browserToRestart) {
            auto offTheBus = platform::FakeElement::make();
            offTheBus->setSource(platform::ElementSource::windowSystem);
            accessibility_->setApplication(12, offTheBus);
            workspace_.setFrontmost(platform::RunningApplication{12, "chromium", "Chromium"});
        }
        engineNow_ = start;
        TrackingEngine::Configuration configuration;
        // The engine's clock stays at `start` and it never reports idle; its pass is driven by the
        // refresh below.
        configuration.samplingInterval = 3600;
        configuration.segments.calendar = c.calendar;
        engine_ = std::make_unique<TrackingEngine>(
            *database_, configuration,
            ContextProviderRegistry{{std::make_shared<EditorWindow>()}, accessibility_},
            TrackingEngine::Platform{.workspace = workspace_,
                                     .systemEvents = systemEvents_,
                                     .idleSeconds = [] { return 0.0; },
                                     .ownAppID = "kelto",
                                     .now = [this] { return engineNow_; },
                                     .calendar = [calendar = c.calendar] { return calendar; },
                                     .fetchPool = &fetches_});
        engine_->refresh();
    }

    // Does nothing until the engine has a current activity. It saves a project with id "long" and
    // the current segment from its start to `now_` under that project, then refreshes the title so
    // the heading reads the project.
    void storeInProject(const std::string& name) {
        const auto& current = engine_->current();
        if (!current) return;
        database_->write([&](SyncWriter& w) {
            Project project;
            project.id = "long";
            project.name = name;
            w.save(project);
            ActivitySegment segment;
            segment.id = current->segmentID;
            segment.appID = current->appID;
            segment.startedAt = current->startedAt;
            segment.endedAt = now_;
            segment.windowTitle = current->title;
            segment.projectID = project.id;
            segment.createdAt = now_;
            w.save(segment);
        });
        title_->refresh();
    }

    // Writes five windows, for weekdays numbered 2 to 6, from minute 540 to minute 720 (9:00 to
    // 12:00), then reloads the gates so the database sees them. The context's now of 15:20, minute
    // 920, is past the end.
    void workHoursUntilNoon(const Calendar& calendar) {
        database_->write([&](SyncWriter& w) {
            LocalSettings::set(true, "workHours.enabled", w.db);
            Schedule schedule;
            schedule.id = "work";
            schedule.kind = ScheduleKind::workHours;
            w.save(schedule);
            for (int weekday = 2; weekday <= 6; ++weekday) {
                ScheduleWindow window;
                window.id = "day" + std::to_string(weekday);
                window.scheduleID = "work";
                window.weekday = weekday;
                window.startMinute = 9 * 60;
                window.endMinute = 12 * 60;
                w.save(window);
            }
        });
        database_->reloadGates();
        (void)calendar;
    }

    // Times are in seconds. For example, 20 minutes ahead starts the meeting at now + 1200 s, and
    // every meeting lasts 45 minutes (2700 s).
    platform::StoredEvent meeting(double minutesAhead) const {
        platform::StoredEvent e;
        e.eventIdentifier = "review";
        e.calendarItemIdentifier = "review";
        e.calendarID = "work";
        e.title = "Design review: tray popover & settings";
        e.start = now_ + minutesAhead * 60;
        e.end = e.start + 45 * 60;
        return e;
    }

    // This clock is fixed, while the permissions clock is separate so the relaunch case can
    // advance it alone.
    Date now_;
    Date permissionsNow_;
    bool wantsRelaunchHint_;
    bool wantsPauseChoices_;
    std::optional<QString> tabTo_;
    // The engine's own clock is held at the activity's start.
    Date engineNow_;
    // The engine's fetches run on this pool, which the destructor drains after the engine is gone.
    QThreadPool fetches_;
    std::shared_ptr<platform::FakeAccessibility> accessibility_ =
        std::make_shared<platform::FakeAccessibility>();
    std::shared_ptr<platform::FakeUpdater> updater_ = std::make_shared<platform::FakeUpdater>();
    std::unique_ptr<PermissionsManager> permissions_;
    std::unique_ptr<UpdateManager> updates_;
    platform::FakeWorkspace workspace_;
    platform::FakeSystemEventSource systemEvents_;
    std::shared_ptr<platform::FakeEventStore> events_ = std::make_shared<platform::FakeEventStore>();
    std::unique_ptr<AppDatabase> database_;
    std::unique_ptr<TrackingEngine> engine_;
    std::unique_ptr<CalendarService> calendar_;
    std::unique_ptr<MenuBarTitle> title_;
    WindowRouter router_;
    MenuBarView* view_ = nullptr;
};

// The ready check keeps a raw pointer to the scene, which stays valid as long as the shot owns the
// scene.
Shot popover(Context& c, const Situation& situation) {
    auto scene = std::make_unique<PopoverScene>(c, situation);
    auto* raw = scene.get();
    return Shot{std::move(scene), {}, [raw] { return raw->ready(); }};
}

const Registrar startupError("menubar-popover-startup-error", [](Context& c) {
    // With an error there is no database, engine or title, so the popover shows only the error.
    return popover(c, {.startupError = "unable to open database file: ~/.local/share/Kelto/"
                                       "kelto.sqlite is a directory"});
});
const Registrar untrusted("menubar-popover-untrusted", [](Context& c) {
    return popover(c, {.trusted = false});
});
const Registrar relaunch("menubar-popover-relaunch-hint", [](Context& c) {
    return popover(c, {.trusted = false, .relaunchHint = true});
});
const Registrar paused("menubar-popover-paused", [](Context& c) {
    return popover(c, {.paused = true});
});
const Registrar outside("menubar-popover-outside-work-hours", [](Context& c) {
    return popover(c, {.outsideWorkHours = true});
});
const Registrar meetingSoon("menubar-popover-meeting-soon", [](Context& c) {
    return popover(c, {.meetingIn = 20});
});
const Registrar browserToRestart("menubar-popover-browser-to-restart", [](Context& c) {
    return popover(c, {.browserToRestart = true});
});
const Registrar longHeading("menubar-popover-long-project-heading", [](Context& c) {
    // A name of more than 10000 characters tests how the heading handles text far wider than the
    // popover.
    return popover(c, {.project = "Quarterly planning " + std::string(10000, 'x')});
});
const Registrar keyboardFocus("menubar-popover-keyboard-focus", [](Context& c) {
    // Tab stops at the row titled "Open Kelto".
    return popover(c, {.tabTo = QStringLiteral("Open Kelto")});
});
const Registrar normalDay("menubar-popover-tracking", [](Context& c) {
    // The ordinary day, shown with the pause choices opened once the popover is visible.
    return popover(c, {.pauseChoicesOpen = true});
});

}  // namespace
}  // namespace kelto::shots
