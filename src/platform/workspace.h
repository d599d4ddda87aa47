#pragma once

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelto::platform {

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
    // Shows a file or folder selected in the file manager; never opens or runs it.
    virtual void revealFile(const std::string& absolutePath);

signals:
    // Some application became the active one.
    void didActivateApplication();
};

}  // namespace kelto::platform
