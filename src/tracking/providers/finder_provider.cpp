#include "tracking/providers/finder_provider.h"

#include "tracking/providers/apple_script_runner.h"
#include "tracking/providers/automation_access.h"
#include "tracking/providers/provider_support.h"

namespace kelto {

FinderProvider::FinderProvider(ProjectRootResolver& roots,
                               std::shared_ptr<AutomationAccess> automation,
                               std::shared_ptr<AppleScriptRunner> scripts,
                               std::shared_ptr<const platform::Accessibility> accessibility)
    : roots_(&roots),
      automation_(std::move(automation)),
      scripts_(std::move(scripts)),
      accessibility_(std::move(accessibility)) {}

bool FinderProvider::canHandle(std::string_view id) const {
    return id == bundleID;
}

std::optional<ActivityContext> FinderProvider::context(const AppIdentity& app) const {
    auto window = focusedWindow(*accessibility_, app);
    if (!window) return std::nullopt;
    auto title = windowTitle(*window);
    if (automation_->status(std::string(bundleID)) == AutomationPermission::granted) {
        if (auto answer = scripts_->string(std::string(script))) {
            if (auto folder = nonBlank(*answer)) {
                return ActivityContext::path(*folder, true, title, std::nullopt, *roots_);
            }
        }
    }
    return ActivityContext::title(title);
}

}  // namespace kelto
