#include "platform/linux/atspi_accessibility.h"

#include "platform/linux/atspi_element.h"
#include "platform/linux/atspi_support.h"

namespace kelto::platform {
namespace {

// How long the switch of the bus may take to answer.
constexpr double kBusTimeout = 0.5;
constexpr std::size_t kKeptProcesses = 256;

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
        const auto appPid = processID(app);
        if (appPid && *appPid == static_cast<guint>(pid)) {
            return std::make_shared<AtspiElement>(app, timeout);
        }
        g_object_unref(app);
    }
    return std::make_shared<AtspiElement>(nullptr, timeout);
}

std::optional<unsigned> AtspiAccessibility::processID(AtspiAccessible* app) const {
    // A unique name on the bus is never given to another connection, so the process behind
    // it, once asked, needs no message at the next sample.
    const auto* object = reinterpret_cast<const AtspiObject*>(app);
    const char* busName = object->app ? object->app->bus_name : nullptr;
    if (busName) {
        if (auto known = processes_.find(busName); known != processes_.end()) return known->second;
    }
    atspi::ErrorSlot slot;
    const guint found = atspi_accessible_get_process_id(app, slot.out());
    if (slot.failed()) return std::nullopt;
    if (busName) {
        // Applications come and go over the days; their names are not kept for ever.
        if (processes_.size() >= kKeptProcesses) processes_.clear();
        processes_.emplace(busName, found);
    }
    return found;
}

}  // namespace kelto::platform
