#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "platform/linux/desktop_applications.h"
#include "platform/linux/process_programs.h"
#include "platform/linux/x11_display.h"
#include "platform/workspace.h"

class QSocketNotifier;

namespace kelto::platform {

// The frontmost application as the window manager marks it (_NET_ACTIVE_WINDOW), and a signal
// whenever the active window changes. Lives on the GUI thread. `display` serves the reads and
// may be shared; `events` is this workspace's own connection, watched for root-window changes,
// which also tells which window is active. `applications` name the apps of windows.
class X11Workspace : public Workspace {
    Q_OBJECT
public:
    X11Workspace(std::shared_ptr<X11Display> display, std::shared_ptr<X11Display> events,
                 std::shared_ptr<const DesktopApplications> applications,
                 QObject* parent = nullptr);
    ~X11Workspace() override;

    // The application of the active window: its pid (0 when the window names none or is another
    // machine's), its app id and name. The id is absent when the window says nothing about its
    // application.
    std::optional<RunningApplication> frontmostApplication() const override;
    // The applications of the windows the window manager lists.
    std::vector<RunningApplication> runningApplications() const override;

private:
    void readEvents();
    // Follows the active window until its end: a window gone already is no one's, and one not
    // mapped is no one's until it maps.
    void followActiveWindow();
    // Whether the active window is known to be gone.
    bool isGone() const;
    RunningApplication application(unsigned long window) const;
    // The window's application; one that names none takes that of the window it belongs to
    // (followed `owners` deep), else its process's.
    WindowApplication identify(X11Display::WindowDescription window, int owners) const;

    std::shared_ptr<X11Display> display_;
    std::shared_ptr<X11Display> events_;
    std::shared_ptr<const DesktopApplications> applications_;
    mutable ProcessPrograms programs_;
    QSocketNotifier* notifier_;
    std::optional<unsigned long> lastActive_;
    struct Front {
        unsigned long window;
        // None once the window is gone.
        std::optional<RunningApplication> app;
    };
    // The front window's application as last read, until the window ends or is hidden.
    mutable std::mutex frontMutex_;
    mutable std::optional<Front> front_;
    // Whether the active window was unmapped and not mapped since: no one's then.
    bool hidden_ = false;
};

}  // namespace kelto::platform
