#include "tracking/context_provider_registry.h"

namespace kelto {

ContextProviderRegistry ContextProviderRegistry::standard(const ContextOptions& /*options*/,
                                                          ProjectRootResolver& /*roots*/) {
    return ContextProviderRegistry{};
}

std::optional<ActivityContext> ContextProviderRegistry::context(
    const AppIdentity& app) const noexcept {
    for (const auto& provider : providers) {
        if (!provider->canHandle(app.bundleID)) continue;
        try {
            return provider->context(app);
        } catch (...) {
            // A provider that fails has found nothing.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace kelto
