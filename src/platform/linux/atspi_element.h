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
    // Takes `manualAccessibility` set to true: the application is asked for its page content.
    bool setAttribute(std::string_view name, const AccessibilityValue& value) const override;
    bool isSameElement(const AccessibilityElement& other) const override;
    // From what the library took in of the application's own messages: its tree removed the
    // element, or the application left the bus.
    bool isGone() const override;
    // An element the bus does not show (no application on it has the process id) is nothing
    // of an application's own.
    ElementSource source() const override {
        return element_ ? ElementSource::application : ElementSource::windowSystem;
    }

private:
    // Runs one exchange with the application, which is left alone for a while when it lets the
    // exchange run out of its time.
    template <typename Exchange>
    auto exchange(Exchange&& run) const;

    _AtspiAccessible* element_;
    float timeout_;
    // Where the element lives: its application's bus name and its object path.
    std::string busName_;
    std::string path_;
};

}  // namespace kelto::platform
