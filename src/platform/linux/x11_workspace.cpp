#include "platform/linux/x11_workspace.h"

#include <QSocketNotifier>

#include <algorithm>

#include "core/log.h"
#include "platform/linux/process_facts.h"

namespace kelto::platform {
namespace fs = std::filesystem;
namespace {

// A dialog of a dialog is followed this far to the window it belongs to; a loop of owners ends
// there too.
constexpr int kOwnersFollowed = 4;

}  // namespace

X11Workspace::X11Workspace(std::shared_ptr<X11Display> display, std::shared_ptr<X11Display> events,
                           std::shared_ptr<const DesktopApplications> applications, QObject* parent)
    : Workspace(parent),
      display_(std::move(display)),
      events_(std::move(events)),
      applications_(std::move(applications)),
      notifier_(new QSocketNotifier(events_->fileDescriptor(), QSocketNotifier::Read, this)) {
    events_->watchRootProperties();
    lastActive_ = events_->activeWindow();
    followActiveWindow();
    connect(notifier_, &QSocketNotifier::activated, this, &X11Workspace::readEvents);
}

X11Workspace::~X11Workspace() = default;

RunningApplication X11Workspace::application(unsigned long window) const {
    auto described = display_->describe(window);
    RunningApplication app;
    app.pid = described.processID.value_or(0);
    auto identified = identify(std::move(described), kOwnersFollowed);
    app.bundleIdentifier = std::move(identified.appID);
    app.localizedName = std::move(identified.name);
    return app;
}

WindowApplication X11Workspace::identify(X11Display::WindowDescription window, int owners) const {
    const std::int32_t pid = window.processID.value_or(0);
    WindowFacts& facts = window.facts;
    if (pid > 0) facts.executable = programName(pid);
    if (auto own = ownApplication(facts, *applications_)) {
        programs_.learn(pid, facts, *own);
        return *own;
    }
    // Asked only of a window that names no application of its own: one more round trip.
    std::optional<WindowApplication> owner;
    if (window.transientFor && owners > 0) {
        owner = identify(display_->describe(*window.transientFor), owners - 1);
    }
    if (!owner || !owner->appID) owner = programs_.find(pid, facts);
    return identifyApplication(facts, *applications_, owner);
}

std::optional<RunningApplication> X11Workspace::frontmostApplication() const {
    // The active window as this workspace follows it: what has arrived on its connection is
    // read first, so a switch the server has announced is never missed, and the server is
    // asked only after a switch. Once that connection is gone, the server is asked each time,
    // and nothing is kept: no end of a window would be seen.
    if (events_->hasArrivals()) const_cast<X11Workspace*>(this)->readEvents();
    if (!events_->isConnected()) {
        auto window = display_->activeWindow();
        if (!window) return std::nullopt;
        return application(*window);
    }
    // A window's process and class stay what they were when it was mapped: while the same
    // window stays in front, nothing is asked again. A switch, or the window's end, forgets it.
    std::lock_guard lock(frontMutex_);
    if (!lastActive_) {
        front_.reset();
        return std::nullopt;
    }
    if (hidden_) return std::nullopt;
    if (front_ && front_->window == *lastActive_) return front_->app;
    auto app = application(*lastActive_);
    // A window that has not named its class yet may do so later.
    if (app.bundleIdentifier) {
        front_ = Front{*lastActive_, app};
    } else {
        front_.reset();
    }
    return app;
}

std::vector<RunningApplication> X11Workspace::runningApplications() const {
    std::vector<RunningApplication> running;
    for (auto window : display_->clientWindows()) {
        // The desktop's own parts are nothing the user works in.
        if (display_->isDesktopPart(window)) continue;
        auto app = application(window);
        if (std::find(running.begin(), running.end(), app) == running.end()) {
            running.push_back(std::move(app));
        }
    }
    return running;
}

void X11Workspace::readEvents() {
    if (!notifier_->isEnabled()) return;
    do {
        const auto arrivals = events_->takeArrivals();
        if (!events_->isConnected()) {
            notifier_->setEnabled(false);
            log("tracking")->warn("No more application switches are seen: the X server is gone");
            return;
        }
        if (arrivals.watchedWindowDestroyed || arrivals.watchedWindowMapped.has_value()) {
            // The window manager may leave the mark on a window that has gone or is hidden (a
            // program closed to the tray): it is no one's until it shows again, and then it is
            // read again, as it may come back as something else.
            std::lock_guard lock(frontMutex_);
            front_.reset();
            if (arrivals.watchedWindowMapped) hidden_ = !*arrivals.watchedWindowMapped;
            if (arrivals.watchedWindowDestroyed && lastActive_) {
                front_ = Front{*lastActive_, std::nullopt};
            }
        }
        if (!arrivals.activeWindowChanged) continue;
        // Reading the new value may queue further events without the socket announcing them.
        auto active = events_->activeWindow();
        if (active != lastActive_) {
            lastActive_ = active;
            followActiveWindow();
            emit didActivateApplication();
        } else if (isGone()) {
            // Marked again after its end: the id may name a new window by now.
            followActiveWindow();
        }
    } while (events_->hasQueuedEvents());
}

bool X11Workspace::isGone() const {
    std::lock_guard lock(frontMutex_);
    return front_ && !front_->app;
}

void X11Workspace::followActiveWindow() {
    const auto state = events_->watchWindow(lastActive_.value_or(0));
    std::lock_guard lock(frontMutex_);
    front_.reset();
    // A window may have been withdrawn before it was followed: closed to the tray before the
    // start, or before the mark came to it.
    hidden_ = state == X11Display::WindowState::unmapped;
    if (lastActive_ && state == X11Display::WindowState::gone && events_->isConnected()) {
        front_ = Front{*lastActive_, std::nullopt};
    }
}

}  // namespace kelto::platform
