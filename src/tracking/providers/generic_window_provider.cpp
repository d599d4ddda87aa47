#include "tracking/providers/generic_window_provider.h"

#include "tracking/providers/linux_app_families.h"
#include "tracking/providers/provider_support.h"

#include "core/text.h"

namespace kelto {

GenericWindowProvider::GenericWindowProvider(
    ContextOptions options, ProjectRootResolver& roots,
    std::shared_ptr<const platform::Accessibility> accessibility)
    : options_(options), roots_(&roots), accessibility_(std::move(accessibility)) {}

namespace {

// KDE's editors end their caption in Qt's "[*]", shown as " *" while the document has unsaved
// changes and as " " once it is saved: last in the window's name on the accessibility bus, before
// the application's name in the window system's title. Only that ending is taken off, before
// any trimming, so that a document named "notes *" stays itself.
std::optional<std::string> withoutMarkAfterName(std::string_view title) {
    auto split = splitAtLast(title, kEmDashSeparator);
    std::string_view name = split ? split->head : title;
    if (name.ends_with(" *")) {
        name.remove_suffix(2);
    } else if (name.ends_with(' ')) {
        name.remove_suffix(1);
    }
    if (!split) return nonBlank(name);
    auto trimmed = nonBlank(name);
    if (!trimmed) return nonBlank(title);
    return *trimmed + std::string(kEmDashSeparator) + std::string(split->tail);
}

// The mark some editors put before the title: Mousepad's, gedit's and their kin's "*", and
// the "● " of Visual Studio Code's default title.
std::string_view leadingMark(AppFamily family) {
    switch (family) {
        case AppFamily::starredTextEditor: return "*";
        case AppFamily::dottedTextEditor: return "\u25CF ";
        default: return {};
    }
}

}  // namespace

std::optional<std::string> GenericWindowProvider::withoutUnsavedMark(
    std::string_view appID, const std::optional<std::string>& title) {
    if (!title) return std::nullopt;
    const auto family = linuxAppFamily(appID);
    if (!family) return nonBlank(*title);
    if (family == AppFamily::kdeTextEditor) return withoutMarkAfterName(*title);
    const std::string trimmed = text::trimmingWhitespaceAndNewlines(*title);
    std::string_view shown = trimmed;
    const auto mark = leadingMark(*family);
    if (!mark.empty() && shown.starts_with(mark)) shown.remove_prefix(mark.size());
    return nonBlank(shown);
}

std::optional<ActivityContext> GenericWindowProvider::context(const AppIdentity& app) const {
    auto window = focusedWindow(*accessibility_, app);
    if (!window) return std::nullopt;
    // The document's first unsaved change makes no new activity of it.
    auto title = withoutUnsavedMark(app.bundleID, window->title());
    if (auto context = documentContext(*window, title, options_, *roots_)) return context;
    return ActivityContext::title(title);
}

}  // namespace kelto
