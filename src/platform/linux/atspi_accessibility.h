#pragma once

#include <map>
#include <string>

#include "platform/accessibility.h"
#include "platform/linux/accessibility_bus.h"

struct _AtspiAccessible;

namespace kelto::platform {

// Other applications' windows as the desktop's accessibility bus (AT-SPI) shows them. Trusted
// while the bus is switched on; asking for trust switches it on. Reads may come from any
// thread but never run side by side; each gives up after the timeout of its application
// element, also when the application hangs or quits.
class AtspiAccessibility : public Accessibility {
public:
    AtspiAccessibility();

    bool isProcessTrusted() const override;
    bool requestProcessTrust() const override;
    // An element without attributes when no application on the bus has this process id.
    AccessibilityElementRef application(std::int32_t pid, float timeout) const override;

private:
    // The process of an application on the bus; none when it cannot be asked. Called inside a
    // session of the library, whose lock guards the names kept.
    std::optional<unsigned> processID(_AtspiAccessible* app) const;

    AccessibilityBus bus_;
    mutable std::map<std::string, unsigned, std::less<>> processes_;
};

}  // namespace kelto::platform
