#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/accessibility.h"
#include "platform/workspace.h"
#include "tracking/context_provider.h"
#include "tracking/providers/jetbrains_projects.h"

namespace kelto {

class AppleScriptRunner;
class AutomationAccess;
class ProjectRootResolver;

// The providers in a fixed order; the first that claims an application serves it. A cheap
// value to copy into each background fetch.
struct ContextProviderRegistry {
    std::vector<std::shared_ptr<const ContextProvider>> providers;
    // Whether windows may be read at all; without it nothing is.
    std::shared_ptr<const platform::Accessibility> accessibility;

    // The registry the application runs with. `roots` must outlive it.
    static ContextProviderRegistry standard(
        const ContextOptions& options, ProjectRootResolver& roots,
        std::shared_ptr<AutomationAccess> automation, std::shared_ptr<AppleScriptRunner> scripts,
        std::shared_ptr<const platform::Accessibility> accessibility,
        std::shared_ptr<JetBrainsProjects> jetBrainsProjects = JetBrainsProjects::shared());

    // What the application shows, or none. Blocking; call it off the GUI thread. Never fails:
    // a provider that finds nothing ends the lookup without falling through to the next.
    std::optional<ActivityContext> context(const AppIdentity& app) const noexcept;

    // Whether the application is a browser whose pages only its own description on the
    // accessibility bus gives, while the bus is on but the browser is not on it: it started
    // before the bus was switched on, and gives its pages once it is started again. Blocking;
    // call it off the GUI thread.
    bool needsRestartForPages(const AppIdentity& app) const noexcept;
    // The names of those of `running` whose pages can be read only once they are started
    // again: every browser of that kind while the bus is off, else those not on it. Blocking;
    // call it off the GUI thread.
    std::vector<std::string> browsersToRestartForPages(
        const std::vector<platform::RunningApplication>& running) const noexcept;

private:
    bool isOffTheBus(const AppIdentity& app) const;
};

}  // namespace kelto
