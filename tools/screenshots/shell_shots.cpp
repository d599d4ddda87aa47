// The shell's own views: the relaunch hint, every page of the first-run setup, the window that
// stands in for the main window while an erasure finishes, and the tray's popover where a click
// on the icon opens it.

#include <QFrame>
#include <QLabel>

#include "app/finishing_erasure_window.h"
#include "settings/delete_range_task.h"
#include "app/popover_placement.h"
#include "calendar/calendar_service.h"
#include "core/activity_segment.h"
#include "db/pool.h"
#include "platform/fake/fake_accessibility.h"
#include "platform/fake/fake_automation_scripts.h"
#include "platform/fake/fake_event_store.h"
#include "platform/fake/fake_system_info.h"
#include "shell/accessibility_relaunch_hint.h"
#include "shell/onboarding/onboarding_view.h"
#include "shell/kit/symbols.h"
#include "shell/permissions_manager.h"
#include "storage/app_database.h"
#include "storage/data_maintenance_job.h"
#include "shot.h"

namespace kelto::shots {
namespace {

const Registrar relaunchHint("shell-relaunch-hint", [](Context&) {
    auto hint = std::make_unique<AccessibilityRelaunchHint>([] {});
    hint->setAutoFillBackground(true);
    hint->setContentsMargins(12, 12, 12, 12);
    const QSize size(320, hint->heightForWidth(320));
    return Shot{std::move(hint), size, {}};
});

// The services the setup reads: the accessibility bus still off, the calendar files readable
// as on every Linux desktop. One set for the whole run.
struct SetupServices {
    explicit SetupServices(AppDatabase& database, bool calendarFound = true)
        : permissions(std::make_shared<AutomationAccess>(
                          std::make_shared<platform::FakeAutomationScripts>()),
                      {untrusted(), nullptr, [](const std::string&) { return false; }}),
          calendar(database, calendarFiles(calendarFound)) {}

    static std::shared_ptr<platform::Accessibility> untrusted() {
        auto accessibility = std::make_shared<platform::FakeAccessibility>();
        accessibility->setTrusted(false);
        return accessibility;
    }
    // Without a calendar file the setup offers to open the folder for one.
    static std::shared_ptr<platform::EventStore> calendarFiles(bool found) {
        auto store = std::make_shared<platform::FakeEventStore>();
        store->setAuthorization(found ? platform::CalendarAuthorization::granted
                                      : platform::CalendarAuthorization::denied);
        return store;
    }

    PermissionsManager permissions;
    CalendarService calendar;
};

// A browser runs that started before the bus was on.
Shot onboardingPage(Context& c, OnboardingModel::Step page) {
    static SetupServices* services = new SetupServices(c.database);
    auto view = std::make_unique<OnboardingView>(
        OnboardingModel::Services{
            .permissions = services->permissions,
            .preferences = c.preferences,
            .calendar = &services->calendar,
            .browsersToRestart = [] { return std::vector<std::string>{"Chromium"}; },
            .workspace = &c.workspace,
            .calendarFolder = "/home/sam/.local/share/Kelto/calendars"},
        [] {});
    while (view->model().state().step != page) view->model().advance();
    const OnboardingModel* model = &view->model();
    return Shot{std::move(view), {OnboardingView::kWidth, OnboardingView::kHeight},
                [model] { return !model->state().browsersToRestart.empty(); }};
}

// No calendar file yet and nothing on the desktop that shows folders: "Open Settings" names
// the folder instead.
Shot calendarWithoutFileManager(Context& c) {
    static SetupServices* services = new SetupServices(c.database, false);
    c.workspace.folderViewer = false;
    auto view = std::make_unique<OnboardingView>(
        OnboardingModel::Services{.permissions = services->permissions,
                                  .preferences = c.preferences,
                                  .calendar = &services->calendar,
                                  .workspace = &c.workspace,
                                  .calendarFolder = "/home/sam/.local/share/Kelto/calendars"},
        [] {});
    while (view->model().state().step != OnboardingModel::Step::calendar) view->model().advance();
    OnboardingModel* model = &view->model();
    model->openCalendarSettings();
    return Shot{std::move(view), {OnboardingView::kWidth, OnboardingView::kHeight},
                [model] { return model->state().unopenedFolder.has_value(); }};
}

// No app here takes scripted commands: there is no automation page.
using Step = OnboardingModel::Step;
const Registrar welcome("shell-onboarding-0-welcome",
                        [](Context& c) { return onboardingPage(c, Step::welcome); });
const Registrar accessibility("shell-onboarding-1-accessibility",
                              [](Context& c) { return onboardingPage(c, Step::accessibility); });
const Registrar workHours("shell-onboarding-3-work-hours",
                          [](Context& c) { return onboardingPage(c, Step::workHours); });
const Registrar calendar("shell-onboarding-4-calendar",
                         [](Context& c) { return onboardingPage(c, Step::calendar); });
const Registrar calendarUnopened("shell-onboarding-4-calendar-no-file-manager",
                                 calendarWithoutFileManager);
const Registrar done("shell-onboarding-5-done",
                     [](Context& c) { return onboardingPage(c, Step::done); });

// A screen with a tray in a panel at its top or bottom right: the menu bar's own popover shot,
// placed at the icon as the tray places it, again once its late sections have arrived.
Shot trayPopover(Context& c, bool bottomPanel) {
    const QSize screen(760, 520);
    constexpr int kPanelHeight = 24;
    Shot popover;
    for (auto& entry : registeredShots()) {
        if (entry.name == "menubar-popover-tracking") popover = entry.make(c);
    }
    auto desktop = std::make_unique<QWidget>();
    desktop->setAutoFillBackground(true);
    desktop->setBackgroundRole(QPalette::Dark);
    auto* panel = new QWidget(desktop.get());
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Window);
    const int panelTop = bottomPanel ? screen.height() - kPanelHeight : 0;
    panel->setGeometry(0, panelTop, screen.width(), kPanelHeight);
    const QRect icon(screen.width() - 23, panelTop + 1, 22, 22);
    auto* iconLabel = new QLabel(panel);
    iconLabel->setPixmap(kit::symbolIcon("timer").pixmap(icon.size()));
    iconLabel->setGeometry(icon.translated(0, -panelTop));
    if (!popover.widget) return Shot{std::move(desktop), screen, {}};
    auto* frame = new QFrame(desktop.get());
    frame->setFrameShape(QFrame::Box);
    frame->setLineWidth(1);
    frame->setAutoFillBackground(true);
    frame->setBackgroundRole(QPalette::Window);
    auto* content = popover.widget.release();
    content->setParent(frame);
    const QRect available(0, bottomPanel ? 0 : kPanelHeight, screen.width(),
                          screen.height() - kPanelHeight);
    auto place = [frame, content, icon, available, fixed = popover.size] {
        const QSize size = fixed.isEmpty() ? content->sizeHint() : fixed;
        content->setGeometry(1, 1, size.width(), size.height());
        const QSize framed = size + QSize(2, 2);
        frame->setGeometry(QRect(popoverPosition(icon, framed, available, {}), framed));
    };
    place();
    auto ready = [place, contentReady = popover.ready] {
        if (contentReady && !contentReady()) return false;
        place();
        return true;
    };
    return Shot{std::move(desktop), screen, ready};
}

// In the main window's place while an erasure runs: a range that has taken 49 541 segments and
// has 400 more to take, in a database of its own.
Shot erasureStandIn(Context& c, FinishingErasureWindow::Erasure erasure) {
    static std::unique_ptr<AppDatabase> database = [&c] {
        auto made =
            AppDatabase::inMemory("Studio", platform::FakeSystemInfo("Studio", "Desktop1,1"));
        const Date start = c.calendar.adding(CalendarUnit::day, -30, c.calendar.startOfDay(c.now));
        made->write([&](SyncWriter& w) {
            for (int i = 0; i < 400; ++i) {
                ActivitySegment segment;
                segment.id = "left-" + std::to_string(i);
                segment.appID = "com.vendor.browser";
                segment.startedAt = start + i * 60.0;
                segment.endedAt = segment.startedAt + 60.0;
                segment.createdAt = segment.endedAt;
                w.save(segment);
            }
        });
        made->writer().write([&](db::Connection& db) {
            ErasureJobs::store(ErasureJob{.kind = ErasureJob::Kind::range,
                                          .from = secondsSince1970(start) - 86400,
                                          .to = secondsSince1970(start) + 86400,
                                          .position = secondsSince1970(start),
                                          .removed = 49541},
                               ErasureJobs::keyOf(ErasureJob::Kind::range), db);
        });
        return made;
    }();
    auto window = std::make_unique<FinishingErasureWindow>(*database, erasure);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* count = window->findChild<QLabel*>("erasureCount");
    const QSize size = window->sizeHint();
    return Shot{std::move(window), size, [count] { return !count->text().isEmpty(); }};
}

// One an earlier run left, which the start finishes; one confirmed in Settings.
const Registrar finishingErasure("shell-finishing-erasure", [](Context& c) {
    return erasureStandIn(c, FinishingErasureWindow::Erasure::leftByAnEarlierRun);
});
const Registrar erasingNow("shell-erasing-now", [](Context& c) {
    return erasureStandIn(c, FinishingErasureWindow::Erasure::askedNow);
});
// Confirmed in Settings while another program holds the database: the stand-in says so for as
// long as its window lives.
const Registrar erasingUnderALock("shell-erasing-under-a-lock", [](Context& c) {
    Erasures::instance().waitsForLock(true);
    Shot shot = erasureStandIn(c, FinishingErasureWindow::Erasure::askedNow);
    QObject::connect(shot.widget.get(), &QObject::destroyed,
                     [] { Erasures::instance().waitsForLock(false); });
    return shot;
});

const Registrar popoverUnderIcon("shell-tray-popover",
                                 [](Context& c) { return trayPopover(c, false); });
const Registrar popoverOverIcon("shell-tray-popover-bottom-panel",
                                [](Context& c) { return trayPopover(c, true); });

}  // namespace
}  // namespace kelto::shots
