#include "tracking/providers/provider_support.h"

namespace kelto {

std::optional<AXElement> focusedWindow(const platform::Accessibility& accessibility,
                                       const AppIdentity& app) {
    return AXElement::application(accessibility, app.pid, AXElement::kTimeout).focusedWindow();
}

std::optional<std::string> windowTitle(const AXElement& window) {
    auto title = window.title();
    if (!title) return std::nullopt;
    return nonBlank(*title);
}

std::optional<ActivityContext> documentContext(const AXElement& window,
                                               const std::optional<std::string>& title,
                                               const ContextOptions& options,
                                               ProjectRootResolver& roots) {
    auto document = window.document();
    if (!document) return std::nullopt;
    auto trimmed = nonBlank(*document);
    if (!trimmed) return std::nullopt;
    return ActivityContext::document(*trimmed, title, options, roots);
}

ActivityContext privateBrowsingContext() {
    ActivityContext context;
    context.type = ContextType::title;
    context.value = "Private Browsing";
    return context;
}

std::optional<LastSplit> splitAtLast(std::string_view text, std::string_view separator) {
    std::size_t at = text.rfind(separator);
    if (at == std::string_view::npos) return std::nullopt;
    return LastSplit{text.substr(0, at), text.substr(at + separator.size())};
}

bool containsText(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace kelto
