#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/accessibility.h"

namespace kelto::platform {

// An element that asks its service once for each attribute that answers, and gives the same
// answer afterwards; so do the elements reached through it. A failed or absent read is asked
// again next time. Writes and everything else go to the element. Thread-safe.
class RememberedElement : public AccessibilityElement {
public:
    explicit RememberedElement(AccessibilityElementRef element);

    std::optional<AccessibilityValue> attribute(std::string_view name) const override;
    bool setAttribute(std::string_view name, const AccessibilityValue& value) const override;
    bool isSameElement(const AccessibilityElement& other) const override;
    ElementSource source() const override { return element_->source(); }
    bool isGone() const override { return element_->isGone(); }

private:
    AccessibilityElementRef element_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, AccessibilityValue, std::less<>> answers_;
};

}  // namespace kelto::platform
