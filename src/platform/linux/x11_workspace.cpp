#include "platform/linux/x11_workspace.h"

#include <QSocketNotifier>

#include <algorithm>

#include "core/log.h"
#include "platform/linux/process_facts.h"
#include "platform/linux/x11_display.h"

namespace kelto::platform {
namespace fs = std::filesystem;

X11Workspace::X11Workspace(std::shared_ptr<X11Display> display, std::shared_ptr<X11Display> events,
                           std::shared_ptr<const DesktopApplications> applications, QObject* parent)
    : Workspace(parent),
      display_(std::move(display)),
      events_(std::move(events)),
      applications_(std::move(applications)),
      notifier_(new QSocketNotifier(events_->fileDescriptor(), QSocketNotifier::Read, this)) {
    events_->watchRootProperties();
    lastActive_ = events_->activeWindow();
    connect(notifier_, &QSocketNotifier::activated, this, &X11Workspace::readEvents);
}

X11Workspace::~X11Workspace() = default;

RunningApplication X11Workspace::application(unsigned long window) const {
    RunningApplication app;
    app.pid = display_->processID(window).value_or(0);
    WindowFacts facts = display_->facts(window);
    if (app.pid > 0) facts.executable = programName(app.pid);
    auto identified = identifyApplication(facts, *applications_);
    app.bundleIdentifier = std::move(identified.appID);
    app.localizedName = std::move(identified.name);
    return app;
}

std::optional<RunningApplication> X11Workspace::frontmostApplication() const {
    // The active window as this workspace follows it: what has arrived on its connection is
    // read first, so a switch the server has announced is never missed, and the server is
    // asked only after a switch. Once that connection is gone, the server is asked each time.
    if (events_->hasArrivals()) const_cast<X11Workspace*>(this)->readEvents();
    auto window = events_->isConnected() ? lastActive_ : display_->activeWindow();
    // A window's process and class stay what they were when it was mapped: while the same
    // window stays in front, nothing is asked again. Any switch in between (a window closed
    // and its id used again) forgets it.
    std::lock_guard lock(frontMutex_);
    if (!window) {
        front_.reset();
        return std::nullopt;
    }
    if (front_ && front_->first == *window) return front_->second;
    auto app = application(*window);
    // A window that has not named its class yet may do so later.
    if (app.bundleIdentifier) {
        front_.emplace(*window, app);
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
    bool changed = false;
    do {
        changed = events_->takeActiveWindowChange() || changed;
        if (!events_->isConnected()) {
            notifier_->setEnabled(false);
            log("tracking")->warn("No more application switches are seen: the X server is gone");
            return;
        }
        if (!changed) return;
        // Reading the new value may queue further events without the socket announcing them.
        auto active = events_->activeWindow();
        if (active != lastActive_) {
            lastActive_ = active;
            {
                std::lock_guard lock(frontMutex_);
                front_.reset();
            }
            emit didActivateApplication();
        }
        changed = false;
    } while (events_->hasQueuedEvents());
}

}  // namespace kelto::platform
