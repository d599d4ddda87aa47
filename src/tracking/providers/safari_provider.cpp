#include "tracking/providers/safari_provider.h"

#include <algorithm>

#include "tracking/providers/provider_support.h"

namespace kelto {

SafariProvider::SafariProvider(ContextOptions options,
                               std::shared_ptr<const platform::Accessibility> accessibility,
                               std::shared_ptr<WindowFlagCache> privateWindows)
    : options_(options),
      accessibility_(std::move(accessibility)),
      privateWindows_(std::move(privateWindows)) {}

bool SafariProvider::canHandle(std::string_view bundleID) const {
    return std::find(bundleIDs.begin(), bundleIDs.end(), bundleID) != bundleIDs.end();
}

std::optional<ActivityContext> SafariProvider::context(const AppIdentity& app) const {
    auto window = focusedWindow(*accessibility_, app);
    if (!window) return std::nullopt;
    auto title = windowTitle(*window);
    if (privateWindows_->value(*window, [&] { return isPrivate(*window, title); })) {
        return privateBrowsingContext();
    }
    if (auto value = address(*window)) {
        if (auto context = ActivityContext::url(*value, title, options_)) return context;
    }
    return ActivityContext::title(title);
}

// The address field's text, unless the user is typing into it.
std::optional<std::string> SafariProvider::address(const AXElement& window) const {
    auto children = window.children();
    auto toolbar = std::find_if(children.begin(), children.end(),
                                [](const AXElement& e) { return e.role() == platform::role::toolbar; });
    if (toolbar == children.end()) return std::nullopt;
    auto field = toolbar->first(4, [](const AXElement& e) {
        return e.identifier() == "WEB_BROWSER_ADDRESS_AND_SEARCH_FIELD";
    });
    if (!field || field->isFocused()) return std::nullopt;
    auto value = field->value();
    if (!value) return std::nullopt;
    return nonBlank(*value);
}

bool SafariProvider::isPrivate(const AXElement& window, const std::optional<std::string>& title) {
    auto marked = window.first(7, [](const AXElement& e) {
        auto identifier = e.identifier();
        return identifier && containsText(*identifier, "isPrivate=");
    });
    if (marked) {
        if (auto identifier = marked->identifier()) {
            return containsText(*identifier, "isPrivate=true");
        }
    }
    return title && title->ends_with(", Private Browsing");
}

}  // namespace kelto
