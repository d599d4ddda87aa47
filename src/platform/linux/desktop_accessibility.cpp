#include "platform/linux/desktop_accessibility.h"

#include "platform/fallback_accessibility.h"
#include "platform/linux/atspi_accessibility.h"
#include "platform/linux/front_window_accessibility.h"
#include "platform/linux/x11_accessibility.h"

namespace kelto::platform {

std::shared_ptr<Accessibility> desktopAccessibility(std::shared_ptr<X11Display> display) {
    return std::make_shared<FallbackAccessibility>(std::make_shared<AtspiAccessibility>(),
                                                   std::make_shared<X11Accessibility>(std::move(display)));
}

std::shared_ptr<Accessibility> frontWindowDesktopAccessibility(
    std::shared_ptr<const FrontWindowState> front) {
    return std::make_shared<FallbackAccessibility>(
        std::make_shared<AtspiAccessibility>(),
        std::make_shared<FrontWindowAccessibility>(std::move(front)));
}

}  // namespace kelto::platform
