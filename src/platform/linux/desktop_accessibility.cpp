#include "platform/linux/desktop_accessibility.h"

#include "platform/linux/atspi_accessibility.h"
#include "platform/linux/x11_accessibility.h"

namespace kelto::platform {

std::shared_ptr<Accessibility> desktopAccessibility(std::shared_ptr<X11Display> display) {
    auto bus = std::make_shared<AtspiAccessibility>();
    if (bus->isProcessTrusted()) return bus;
    return std::make_shared<X11Accessibility>(std::move(display));
}

}  // namespace kelto::platform
