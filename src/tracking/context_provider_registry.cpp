#include "tracking/context_provider_registry.h"

#include <algorithm>

#include "tracking/providers/apple_script_runner.h"
#include "tracking/providers/automation_access.h"
#include "tracking/providers/ax_element.h"
#include "tracking/providers/chromium_browser_provider.h"
#include "tracking/providers/finder_provider.h"
#include "tracking/providers/firefox_browser_provider.h"
#include "tracking/providers/generic_window_provider.h"
#include "tracking/providers/jetbrains_provider.h"
#include "tracking/providers/safari_provider.h"
#include "tracking/providers/terminal_provider.h"

namespace kelto {

ContextProviderRegistry ContextProviderRegistry::standard(
    const ContextOptions& options, ProjectRootResolver& roots,
    std::shared_ptr<AutomationAccess> automation, std::shared_ptr<AppleScriptRunner> scripts,
    std::shared_ptr<const platform::Accessibility> accessibility,
    std::shared_ptr<JetBrainsProjects> jetBrainsProjects) {
    ContextProviderRegistry registry;
    registry.providers = {
        std::make_shared<ChromiumBrowserProvider>(options, roots, accessibility),
        std::make_shared<SafariProvider>(options, accessibility),
        std::make_shared<FirefoxBrowserProvider>(accessibility),
        std::make_shared<FinderProvider>(roots, automation, scripts, accessibility),
        std::make_shared<TerminalProvider>(roots, automation, scripts, accessibility),
        std::make_shared<JetBrainsProvider>(options, roots, std::move(jetBrainsProjects),
                                            accessibility),
        std::make_shared<GenericWindowProvider>(options, roots, accessibility),
    };
    registry.accessibility = std::move(accessibility);
    return registry;
}

std::optional<ActivityContext> ContextProviderRegistry::context(
    const AppIdentity& app) const noexcept {
    try {
        if (!accessibility || !accessibility->canReadWindows()) return std::nullopt;
        for (const auto& provider : providers) {
            if (provider->canHandle(app.bundleID)) return provider->context(app);
        }
    } catch (...) {
        // A provider that fails has found nothing.
    }
    return std::nullopt;
}

bool ContextProviderRegistry::isOffTheBus(const AppIdentity& app) const {
    return AXElement::application(*accessibility, app.pid, AXElement::kTimeout).source() ==
           platform::ElementSource::windowSystem;
}

bool ContextProviderRegistry::needsRestartForPages(const AppIdentity& app) const noexcept {
    try {
        return accessibility && ChromiumBrowserProvider::isFamilyMember(app.bundleID) &&
               accessibility->isProcessTrusted() && isOffTheBus(app);
    } catch (...) {
        return false;
    }
}

std::vector<std::string> ContextProviderRegistry::browsersToRestartForPages(
    const std::vector<platform::RunningApplication>& running) const noexcept {
    std::vector<std::string> names;
    try {
        if (!accessibility) return names;
        const bool busOn = accessibility->isProcessTrusted();
        for (const auto& app : running) {
            if (!app.bundleIdentifier ||
                !ChromiumBrowserProvider::isFamilyMember(*app.bundleIdentifier)) {
                continue;
            }
            const AppIdentity identity{app.pid, *app.bundleIdentifier,
                                       app.localizedName.value_or(*app.bundleIdentifier)};
            if (busOn && !isOffTheBus(identity)) continue;
            if (std::find(names.begin(), names.end(), identity.name) == names.end()) {
                names.push_back(identity.name);
            }
        }
    } catch (...) {
        // What was found so far.
    }
    return names;
}

}  // namespace kelto
