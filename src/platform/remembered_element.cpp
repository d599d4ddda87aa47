#include "platform/remembered_element.h"

#include <utility>
#include <variant>
#include <vector>

namespace kelto::platform {
namespace {

// The value with every element in it remembered in turn.
AccessibilityValue remembering(AccessibilityValue value) {
    if (auto* element = std::get_if<AccessibilityElementRef>(&value.data)) {
        if (*element) *element = std::make_shared<const RememberedElement>(std::move(*element));
    } else if (auto* list = std::get_if<std::vector<AccessibilityValue>>(&value.data)) {
        for (auto& item : *list) item = remembering(std::move(item));
    }
    return value;
}

}  // namespace

RememberedElement::RememberedElement(AccessibilityElementRef element)
    : element_(std::move(element)) {}

std::optional<AccessibilityValue> RememberedElement::attribute(std::string_view name) const {
    {
        std::lock_guard lock(mutex_);
        if (auto known = answers_.find(name); known != answers_.end()) return known->second;
    }
    auto value = element_->attribute(name);
    if (!value) return value;
    std::lock_guard lock(mutex_);
    // Of two reads side by side the first answer stays, so that both hand out the same elements.
    return answers_.try_emplace(std::string(name), remembering(std::move(*value))).first->second;
}

bool RememberedElement::setAttribute(std::string_view name, const AccessibilityValue& value) const {
    return element_->setAttribute(name, value);
}

bool RememberedElement::isSameElement(const AccessibilityElement& other) const {
    if (const auto* remembered = dynamic_cast<const RememberedElement*>(&other)) {
        return element_->isSameElement(*remembered->element_);
    }
    return element_->isSameElement(other);
}

}  // namespace kelto::platform
