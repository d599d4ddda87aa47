#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kelto::platform {

// The attributes readers ask elements for, under the names every backend answers to.
namespace attribute {
inline constexpr std::string_view focusedWindow = "AXFocusedWindow";
inline constexpr std::string_view title = "AXTitle";
inline constexpr std::string_view document = "AXDocument";
inline constexpr std::string_view value = "AXValue";
inline constexpr std::string_view role = "AXRole";
inline constexpr std::string_view identifier = "AXIdentifier";
inline constexpr std::string_view focused = "AXFocused";
inline constexpr std::string_view children = "AXChildren";
// The web pages a window shows, in the application's order.
inline constexpr std::string_view shownWebAreas = "AXShownWebAreas";
// Written to an application, never read: asks it to describe its page content to this program,
// which browsers of the Chromium family do only for a client that asks.
inline constexpr std::string_view manualAccessibility = "AXManualAccessibility";
}  // namespace attribute

// Role values the readers compare.
namespace role {
inline constexpr std::string_view window = "AXWindow";
inline constexpr std::string_view webArea = "AXWebArea";
inline constexpr std::string_view toolbar = "AXToolbar";
}  // namespace role

class AccessibilityElement;
using AccessibilityElementRef = std::shared_ptr<const AccessibilityElement>;

// An attribute value as the accessibility service hands it over, untyped.
struct AccessibilityValue {
    std::variant<std::string, bool, double, AccessibilityElementRef,
                 std::vector<AccessibilityValue>>
        data;
};

// Where an element's answers come from.
enum class ElementSource {
    // The application's own accessibility tree: what it shows, as it describes it.
    application,
    // Only what the window system knows of a window (its title), without the application: a
    // browser's private window looks there exactly like any other.
    windowSystem,
};

// One element of another application's accessibility tree: the application, a window or
// anything below it. Reads may block up to the messaging timeout of the application element
// the element was reached from. Used only on the thread that obtained it.
class AccessibilityElement {
public:
    virtual ~AccessibilityElement() = default;
    // The attribute's value; none when it is absent or the read fails or times out.
    virtual std::optional<AccessibilityValue> attribute(std::string_view name) const = 0;
    // Writes the attribute; false when the element takes no such write or it failed or timed
    // out.
    virtual bool setAttribute(std::string_view /*name*/, const AccessibilityValue& /*value*/) const {
        return false;
    }
    // Whether both stand for the same element of the same application.
    virtual bool isSameElement(const AccessibilityElement& other) const = 0;
    // Whether the service has said, without being asked, that the element left its
    // application's tree (or the application went).
    virtual bool isGone() const { return false; }
    virtual ElementSource source() const { return ElementSource::application; }
};

// Reading the windows of other applications.
class Accessibility {
public:
    virtual ~Accessibility() = default;
    // Whether the user lets this program read other applications' accessibility trees.
    virtual bool isProcessTrusted() const = 0;
    // Asks for that permission where the desktop lets a program ask, then tells whether it
    // is given.
    virtual bool requestProcessTrust() const { return isProcessTrusted(); }
    // Whether anything of other applications' windows can be read now: without trust a
    // desktop may still show window titles.
    virtual bool canReadWindows() const { return isProcessTrusted(); }
    // The element of a running application. Every read through it, and through the elements
    // reached from it, gives up after `timeout` seconds.
    virtual AccessibilityElementRef application(std::int32_t pid, float timeout) const = 0;
};

}  // namespace kelto::platform
