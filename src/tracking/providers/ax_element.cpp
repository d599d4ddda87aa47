#include "tracking/providers/ax_element.h"

#include <algorithm>

namespace kelto {

AXElement::AXElement(platform::AccessibilityElementRef element) : element_(std::move(element)) {}

AXElement AXElement::application(const platform::Accessibility& accessibility, std::int32_t pid,
                                 float timeout) {
    return AXElement(accessibility.application(pid, timeout));
}

std::optional<platform::AccessibilityValue> AXElement::attribute(std::string_view name) const {
    if (!element_) return std::nullopt;
    return element_->attribute(name);
}

std::optional<std::string> AXElement::string(std::string_view name) const {
    auto value = attribute(name);
    if (!value) return std::nullopt;
    if (auto* s = std::get_if<std::string>(&value->data)) return std::move(*s);
    return std::nullopt;
}

std::optional<AXElement> AXElement::element(std::string_view name) const {
    auto value = attribute(name);
    if (!value) return std::nullopt;
    auto* e = std::get_if<platform::AccessibilityElementRef>(&value->data);
    if (!e || !*e) return std::nullopt;
    return AXElement(std::move(*e));
}

bool AXElement::setFlag(std::string_view name, bool on) const {
    return element_ && element_->setAttribute(name, platform::AccessibilityValue{on});
}

bool AXElement::isFocused() const {
    auto value = attribute(platform::attribute::focused);
    if (!value) return false;
    auto* b = std::get_if<bool>(&value->data);
    return b && *b;
}

std::vector<AXElement> AXElement::elements(std::string_view name) const {
    auto value = attribute(name);
    if (!value) return {};
    auto* list = std::get_if<std::vector<platform::AccessibilityValue>>(&value->data);
    if (!list) return {};
    std::vector<AXElement> out;
    out.reserve(list->size());
    for (auto& item : *list) {
        auto* e = std::get_if<platform::AccessibilityElementRef>(&item.data);
        if (!e || !*e) return {};
        out.emplace_back(std::move(*e));
    }
    return out;
}

std::optional<AXElement> AXElement::first(int maxDepth,
                                          const std::function<bool(const AXElement&)>& predicate,
                                          std::span<const std::string_view> closedRoles) const {
    if (predicate(*this)) return *this;
    if (maxDepth <= 0) return std::nullopt;
    const auto own = role();
    if (own == platform::role::webArea ||
        (own && std::find(closedRoles.begin(), closedRoles.end(), *own) != closedRoles.end())) {
        return std::nullopt;
    }
    for (const AXElement& child : children()) {
        if (auto found = child.first(maxDepth - 1, predicate, closedRoles)) return found;
    }
    return std::nullopt;
}

bool AXElement::isSame(const AXElement& other) const {
    if (!element_ || !other.element_) return false;
    return element_ == other.element_ || element_->isSameElement(*other.element_);
}

}  // namespace kelto
