#pragma once

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelto::platform {

// Whether a recorded path can be shown in the file manager: an absolute path, nothing else.
// Screens offer the action only for these.
bool isRevealablePath(std::string_view path);

// An application as the workspace reports it.
struct RunningApplication {
    std::int32_t pid = 0;
    // The app id (desktop-file id or window class); absent when the window carries none.
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> localizedName;

    bool operator==(const RunningApplication&) const = default;
};

// The desktop's view of applications. Lives on the GUI thread.
class Workspace : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The application that owns the active window, if any.
    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    // The applications with a window on the desktop, once each; may block on the window
    // system: call it off the GUI thread. None where the desktop does not list them.
    virtual std::vector<RunningApplication> runningApplications() const { return {}; }

    // Opens an address with the desktop's default handler.
    virtual void openURL(const std::string& url);
    // Shows a file or folder selected in the file manager (started when none runs), else opens
    // the nearest existing folder above it; never opens or runs the item. Returns at once; only
    // paths that isRevealablePath() accepts are revealed.
    virtual void revealFile(const std::string& absolutePath);
    // Whether anything on the desktop shows folders: a file manager on the session bus, or the
    // desktop's handler for folders. A plain desktop may have neither, and then revealing and
    // opening folders does nothing. Blocks on the bus and a helper program: call it off the GUI
    // thread.
    virtual bool showsFolders() const;

signals:
    // Some application became the active one.
    void didActivateApplication();
};

}  // namespace kelto::platform
