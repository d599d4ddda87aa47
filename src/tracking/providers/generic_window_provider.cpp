#include "tracking/providers/generic_window_provider.h"

#include "tracking/providers/linux_app_families.h"
#include "tracking/providers/provider_support.h"

namespace kelto {

GenericWindowProvider::GenericWindowProvider(
    ContextOptions options, ProjectRootResolver& roots,
    std::shared_ptr<const platform::Accessibility> accessibility)
    : options_(options), roots_(&roots), accessibility_(std::move(accessibility)) {}

namespace {

// KDE's editors write the mark after the document's name: last in the window's name on the
// accessibility bus, before the application's name in the window system's title. The window
// system's title of a saved document keeps the space before the mark: dropped too, so that both
// read alike.
std::optional<std::string> withoutMarkAfterName(const std::string& title) {
    constexpr std::string_view mark = " *";
    auto split = splitAtLast(title, kEmDashSeparator);
    std::string_view name = split ? split->head : std::string_view(title);
    if (name.ends_with(mark)) name.remove_suffix(mark.size());
    if (!split) return nonBlank(name);
    while (name.ends_with(' ')) name.remove_suffix(1);
    if (name.empty()) return title;
    return std::string(name) + std::string(kEmDashSeparator) + std::string(split->tail);
}

}  // namespace

std::optional<std::string> GenericWindowProvider::withoutUnsavedMark(
    std::string_view appID, std::optional<std::string> title) {
    if (!title) return title;
    const auto family = linuxAppFamily(appID);
    if (family == AppFamily::starredTextEditor && title->starts_with('*')) {
        return nonBlank(std::string_view(*title).substr(1));
    }
    if (family == AppFamily::kdeTextEditor) return withoutMarkAfterName(*title);
    return title;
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
