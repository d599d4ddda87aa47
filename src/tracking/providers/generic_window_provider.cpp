#include "tracking/providers/generic_window_provider.h"

#include "tracking/providers/linux_app_families.h"
#include "tracking/providers/provider_support.h"

namespace kelto {

GenericWindowProvider::GenericWindowProvider(
    ContextOptions options, ProjectRootResolver& roots,
    std::shared_ptr<const platform::Accessibility> accessibility)
    : options_(options), roots_(&roots), accessibility_(std::move(accessibility)) {}

std::optional<std::string> GenericWindowProvider::withoutUnsavedMark(
    std::string_view appID, std::optional<std::string> title) {
    if (!title || !title->starts_with('*') ||
        linuxAppFamily(appID) != AppFamily::starredTextEditor) {
        return title;
    }
    return nonBlank(std::string_view(*title).substr(1));
}

std::optional<ActivityContext> GenericWindowProvider::context(const AppIdentity& app) const {
    auto window = focusedWindow(*accessibility_, app);
    if (!window) return std::nullopt;
    // The document's first unsaved change makes no new activity of it.
    auto title = withoutUnsavedMark(app.bundleID, windowTitle(*window));
    if (auto context = documentContext(*window, title, options_, *roots_)) return context;
    return ActivityContext::title(title);
}

}  // namespace kelto
