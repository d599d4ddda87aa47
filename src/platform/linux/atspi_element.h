#pragma once

#include <string>

#include "platform/accessibility.h"

struct _AtspiAccessible;

namespace kelto::platform {

// An element of the accessibility bus. Each attribute read, with every call it needs, gives up
// after the timeout of the application element it was reached from. A null element reads as
// having no attributes.
class AtspiElement : public AccessibilityElement {
public:
    // Takes over one reference to `element`.
    AtspiElement(_AtspiAccessible* element, float timeout);
    ~AtspiElement() override;
    AtspiElement(const AtspiElement&) = delete;
    AtspiElement& operator=(const AtspiElement&) = delete;

    std::optional<AccessibilityValue> attribute(std::string_view name) const override;
    bool isSameElement(const AccessibilityElement& other) const override;

private:
    _AtspiAccessible* element_;
    float timeout_;
    // Where the element lives: its application's bus name and its object path.
    std::string busName_;
    std::string path_;
};

}  // namespace kelto::platform
