#include "platform/linux/atspi_accessibility.h"

#include "platform/linux/atspi_element.h"
#include "platform/linux/atspi_support.h"

namespace kelto::platform {
namespace {

// How long the switch of the bus may take to answer.
constexpr double kBusTimeout = 0.5;

}  // namespace

AtspiAccessibility::AtspiAccessibility() : bus_(kBusTimeout) {}

bool AtspiAccessibility::isProcessTrusted() const {
    // Connecting waits for the next read, off the caller's thread.
    return bus_.isEnabled() == true && !atspi::unreachable();
}

bool AtspiAccessibility::requestProcessTrust() const {
    bus_.enable();
    return isProcessTrusted();
}

AccessibilityElementRef AtspiAccessibility::application(std::int32_t pid, float timeout) const {
    atspi::Session session;
    if (pid <= 0 || !atspi::ready()) return std::make_shared<AtspiElement>(nullptr, timeout);
    const atspi::Deadline deadline(timeout);
    atspi::Owned<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop || !deadline.arm()) return std::make_shared<AtspiElement>(nullptr, timeout);
    atspi::ErrorSlot countSlot;
    const gint count = atspi_accessible_get_child_count(desktop.get(), countSlot.out());
    for (gint i = 0; !countSlot.failed() && i < count && deadline.arm(); ++i) {
        atspi::ErrorSlot slot;
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop.get(), i, slot.out());
        if (!app) continue;
        atspi::ErrorSlot pidSlot;
        const guint appPid = atspi_accessible_get_process_id(app, pidSlot.out());
        if (!pidSlot.failed() && appPid == static_cast<guint>(pid)) {
            return std::make_shared<AtspiElement>(app, timeout);
        }
        g_object_unref(app);
    }
    return std::make_shared<AtspiElement>(nullptr, timeout);
}

}  // namespace kelto::platform
