/*
 * Gives providers that read an app's front window a way to ask the app by script, but only once
 * automation of that app has been granted. Subclasses reach the resolver and the accessibility
 * reader through protected accessors, and the script runner only through askByScript.
 */
#include "tracking/providers/scripted_provider.h"

#include "tracking/activity_context.h"
#include "tracking/providers/apple_script_runner.h"
#include "tracking/providers/automation_access.h"

namespace kelto {

// Only the resolver's address is kept, so the resolver must outlive the provider.
ScriptedProvider::ScriptedProvider(ProjectRootResolver& roots,
                                   std::shared_ptr<AutomationAccess> automation,
                                   std::shared_ptr<AppleScriptRunner> scripts,
                                   std::shared_ptr<const platform::Accessibility> accessibility)
    : roots_(&roots),
      automation_(std::move(automation)),
      scripts_(std::move(scripts)),
      accessibility_(std::move(accessibility)) {}

std::optional<std::string> ScriptedProvider::askByScript(std::string_view bundleID,
                                                         std::string_view script) const {
    if (automation_->status(std::string(bundleID)) != AutomationPermission::granted) {
        return std::nullopt;
    }
    auto answer = scripts_->string(std::string(script));
    return answer ? nonBlank(*answer) : std::nullopt;
}

}  // namespace kelto
