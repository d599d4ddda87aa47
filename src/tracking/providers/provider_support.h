#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/accessibility.h"
#include "tracking/context_provider.h"
#include "tracking/providers/ax_element.h"

namespace kelto {

class ProjectRootResolver;

// The focused window of an application, read with the providers' timeout.
std::optional<AXElement> focusedWindow(const platform::Accessibility& accessibility,
                                       const AppIdentity& app);

// A window's title without white space and line breaks at both ends; none when blank.
std::optional<std::string> windowTitle(const AXElement& window);

// The window's document as a file, folder or web address; none when it has none or it is no
// usable address.
std::optional<ActivityContext> documentContext(const AXElement& window,
                                               const std::optional<std::string>& title,
                                               const ContextOptions& options,
                                               ProjectRootResolver& roots);

// What a private browser window records instead of its address and page title.
ActivityContext privateBrowsingContext();

// A text cut at the last occurrence of a separator.
struct LastSplit {
    std::string_view head;
    std::string_view tail;
};
std::optional<LastSplit> splitAtLast(std::string_view text, std::string_view separator);

// Separators of window titles.
inline constexpr std::string_view kHyphenSeparator = " - ";
inline constexpr std::string_view kEnDashSeparator = " \u2013 ";
inline constexpr std::string_view kEmDashSeparator = " \u2014 ";

bool containsText(std::string_view text, std::string_view part);

}  // namespace kelto
