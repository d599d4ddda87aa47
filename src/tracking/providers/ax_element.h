#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/accessibility.h"

namespace kelto {

// An element of another application's window with typed reads. Every read that fails, times
// out or has the wrong type counts as absent.
class AXElement {
public:
    // Messaging timeout every provider uses, in seconds.
    static constexpr float kTimeout = 0.5f;

    explicit AXElement(platform::AccessibilityElementRef element);

    // The element of an application whose reads give up after `timeout` seconds.
    static AXElement application(const platform::Accessibility& accessibility, std::int32_t pid,
                                 float timeout);

    std::optional<platform::AccessibilityValue> attribute(std::string_view name) const;
    std::optional<std::string> string(std::string_view name) const;
    std::optional<AXElement> element(std::string_view name) const;
    // In the application's order; empty when unreadable or not a list of elements only.
    std::vector<AXElement> elements(std::string_view name) const;
    // Writes a yes-or-no attribute; false when it was not taken.
    bool setFlag(std::string_view name, bool on) const;

    std::optional<AXElement> focusedWindow() const { return element(platform::attribute::focusedWindow); }
    std::optional<std::string> title() const { return string(platform::attribute::title); }
    std::optional<std::string> document() const { return string(platform::attribute::document); }
    std::optional<std::string> value() const { return string(platform::attribute::value); }
    std::optional<std::string> role() const { return string(platform::attribute::role); }
    std::optional<std::string> identifier() const { return string(platform::attribute::identifier); }
    bool isFocused() const;
    std::vector<AXElement> children() const { return elements(platform::attribute::children); }
    // The web pages the window shows, in the application's order.
    std::vector<AXElement> shownWebAreas() const {
        return elements(platform::attribute::shownWebAreas);
    }

    // Depth first, children in order: the element itself, then its descendants down to
    // `maxDepth` levels below it. A web area is tested but never entered, so page content is
    // never walked; so is an element whose role is one of `closedRoles`.
    std::optional<AXElement> first(int maxDepth,
                                   const std::function<bool(const AXElement&)>& predicate,
                                   std::span<const std::string_view> closedRoles = {}) const;

    // Where the element's answers come from; an element without a handle answers nothing and
    // counts as the window system's.
    platform::ElementSource source() const {
        return element_ ? element_->source() : platform::ElementSource::windowSystem;
    }

    // Whether both stand for the same element.
    bool isSame(const AXElement& other) const;

private:
    platform::AccessibilityElementRef element_;
};

}  // namespace kelto
