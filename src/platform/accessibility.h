#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kelto::platform {

class AccessibilityElement;
using AccessibilityElementRef = std::shared_ptr<const AccessibilityElement>;

// An attribute value as the accessibility service hands it over, untyped.
struct AccessibilityValue {
    std::variant<std::string, bool, double, AccessibilityElementRef,
                 std::vector<AccessibilityValue>>
        data;
};

// One element of another application's accessibility tree: the application, a window or
// anything below it. Reads may block up to the messaging timeout of the application element
// the element was reached from. Used only on the thread that obtained it.
class AccessibilityElement {
public:
    virtual ~AccessibilityElement() = default;
    // The attribute's value; none when it is absent or the read fails or times out.
    virtual std::optional<AccessibilityValue> attribute(std::string_view name) const = 0;
    // Whether both stand for the same element of the same application.
    virtual bool isSameElement(const AccessibilityElement& other) const = 0;
};

// Reading the windows of other applications.
class Accessibility {
public:
    virtual ~Accessibility() = default;
    // Whether the user allows this program to read other applications' windows.
    virtual bool isProcessTrusted() const = 0;
    // Asks for that permission where the desktop lets a program ask, then tells whether it
    // is given.
    virtual bool requestProcessTrust() const { return isProcessTrusted(); }
    // The element of a running application. Every read through it, and through the elements
    // reached from it, gives up after `timeout` seconds.
    virtual AccessibilityElementRef application(std::int32_t pid, float timeout) const = 0;
};

}  // namespace kelto::platform
