#pragma once

#include <memory>

#include "platform/accessibility.h"
#include "platform/linux/front_window.h"

namespace kelto::platform {

// What a desktop's window watcher tells without the accessibility bus: the front window's
// title as the "AXTitle" of the application's "AXFocusedWindow", while that window is still
// the one the workspace reported (and, where the desktop tells pids, belongs to the asked
// application). Every other attribute is absent; the answers come from the window system, in
// which a browser's private window looks like any other.
class FrontWindowAccessibility : public Accessibility {
public:
    explicit FrontWindowAccessibility(std::shared_ptr<const FrontWindowState> front);

    bool isProcessTrusted() const override { return true; }
    AccessibilityElementRef application(std::int32_t pid, float timeout) const override;

private:
    std::shared_ptr<const FrontWindowState> front_;
};

}  // namespace kelto::platform
