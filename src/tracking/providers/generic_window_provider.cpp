#include "tracking/providers/generic_window_provider.h"

#include "tracking/providers/provider_support.h"

namespace kelto {

GenericWindowProvider::GenericWindowProvider(
    ContextOptions options, ProjectRootResolver& roots,
    std::shared_ptr<const platform::Accessibility> accessibility)
    : options_(options), roots_(&roots), accessibility_(std::move(accessibility)) {}

std::optional<ActivityContext> GenericWindowProvider::context(const AppIdentity& app) const {
    auto window = focusedWindow(*accessibility_, app);
    if (!window) return std::nullopt;
    auto title = windowTitle(*window);
    if (auto context = documentContext(*window, title, options_, *roots_)) return context;
    return ActivityContext::title(title);
}

}  // namespace kelto
