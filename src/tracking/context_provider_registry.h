#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "tracking/context_provider.h"

namespace kelto {

class ProjectRootResolver;

// The providers in a fixed order; the first that claims an application serves it. A cheap
// value to copy into each background fetch.
struct ContextProviderRegistry {
    std::vector<std::shared_ptr<const ContextProvider>> providers;

    // The registry the application runs with.
    static ContextProviderRegistry standard(const ContextOptions& options,
                                            ProjectRootResolver& roots);

    // What the application shows, or none. Blocking; call it off the GUI thread. Never fails:
    // a provider that finds nothing ends the lookup without falling through to the next.
    std::optional<ActivityContext> context(const AppIdentity& app) const noexcept;
};

}  // namespace kelto
