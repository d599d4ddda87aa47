#include "platform/linux/atspi_element.h"

#include <chrono>

#include "platform/linux/atspi_attributes.h"
#include "platform/linux/atspi_page_content.h"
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

template <typename Exchange>
auto AtspiElement::exchange(Exchange&& run) const {
    using Result = decltype(run());
    if (!element_) return Result{};
    atspi::Session session;
    if (atspi::isResting(busName_)) return Result{};
    const auto start = std::chrono::steady_clock::now();
    auto result = run();
    if (std::chrono::steady_clock::now() - start >= std::chrono::duration<float>(timeout_)) {
        atspi::noteUnanswered(busName_);
    } else {
        atspi::noteAnswered(busName_);
    }
    return result;
}

std::optional<AccessibilityValue> AtspiElement::attribute(std::string_view name) const {
    return exchange([&] { return atspi::readAttribute(element_, name, timeout_); });
}

bool AtspiElement::setAttribute(std::string_view name, const AccessibilityValue& value) const {
    const bool* on = std::get_if<bool>(&value.data);
    if (name != attribute::manualAccessibility || !on || !*on) return false;
    return exchange([&] {
        return atspi::ready() && atspi::askForPageContent(element_, busName_, timeout_);
    });
}

bool AtspiElement::isGone() const {
    if (!element_) return false;
    // The library lets go of the element's application when it disposes of the element: on the
    // application's word that the element was removed, or when the application left the bus.
    auto guard = atspi::lock();
    return reinterpret_cast<const AtspiObject*>(element_)->app == nullptr;
}

bool AtspiElement::isSameElement(const AccessibilityElement& other) const {
    const auto* element = dynamic_cast<const AtspiElement*>(&other);
    return element && element_ && element->element_ && busName_ == element->busName_ &&
           path_ == element->path_;
}

}  // namespace kelto::platform
