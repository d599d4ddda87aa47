#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/linux/desktop_applications.h"
#include "platform/linux/front_window.h"
#include "platform/workspace.h"

namespace kelto::platform {

// The frontmost application of a desktop whose watcher reports the front window into `front`:
// its app id matched to a desktop file as on X11. Lives on the GUI thread.
class FrontWindowWorkspace : public Workspace {
    Q_OBJECT
public:
    FrontWindowWorkspace(std::shared_ptr<FrontWindowState> front,
                         std::shared_ptr<const DesktopApplications> applications,
                         QObject* parent = nullptr);

    std::optional<RunningApplication> frontmostApplication() const override;

private:
    std::shared_ptr<FrontWindowState> front_;
    std::shared_ptr<const DesktopApplications> applications_;
};

}  // namespace kelto::platform
