#pragma once

#include <memory>

#include "platform/accessibility.h"

namespace kelto::platform {

class X11Display;

// What X11 tells about other applications' windows without an accessibility bus: the active
// window of an application as its "AXFocusedWindow" and that window's title as its "AXTitle".
// Every other attribute is absent. Reading needs no permission, so trust is always granted;
// the X server answers for the application, so reads do not wait on it and the timeout is
// not needed.
class X11Accessibility : public Accessibility {
public:
    explicit X11Accessibility(std::shared_ptr<X11Display> display);

    bool isProcessTrusted() const override { return true; }
    AccessibilityElementRef application(std::int32_t pid, float timeout) const override;

private:
    std::shared_ptr<X11Display> display_;
};

}  // namespace kelto::platform
