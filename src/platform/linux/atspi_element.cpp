#include "platform/linux/atspi_element.h"

#include <chrono>

#include "platform/linux/atspi_attributes.h"
#include "platform/linux/atspi_support.h"

namespace kelto::platform {

AtspiElement::AtspiElement(_AtspiAccessible* element, float timeout)
    : element_(element), timeout_(timeout) {
    if (!element_) return;
    auto guard = atspi::lock();
    const auto* object = reinterpret_cast<const AtspiObject*>(element_);
    if (object->app && object->app->bus_name) busName_ = object->app->bus_name;
    if (object->path) path_ = object->path;
}

AtspiElement::~AtspiElement() {
    if (!element_) return;
    auto guard = atspi::lock();
    g_object_unref(element_);
}

std::optional<AccessibilityValue> AtspiElement::attribute(std::string_view name) const {
    if (!element_) return std::nullopt;
    atspi::Session session;
    if (atspi::isResting(busName_)) return std::nullopt;
    const auto start = std::chrono::steady_clock::now();
    auto value = atspi::readAttribute(element_, name, timeout_);
    if (std::chrono::steady_clock::now() - start >= std::chrono::duration<float>(timeout_)) {
        atspi::noteUnanswered(busName_);
    } else {
        atspi::noteAnswered(busName_);
    }
    return value;
}

bool AtspiElement::isSameElement(const AccessibilityElement& other) const {
    const auto* element = dynamic_cast<const AtspiElement*>(&other);
    return element && element_ && element->element_ && busName_ == element->busName_ &&
           path_ == element->path_;
}

}  // namespace kelto::platform
