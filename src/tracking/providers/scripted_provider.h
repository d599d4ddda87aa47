#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/accessibility.h"
#include "tracking/context_provider.h"

namespace kelto {

class AppleScriptRunner;
class AutomationAccess;
class ProjectRootResolver;

// A provider that reads its app's front window and, where the user allows it, asks the app by
// script.
class ScriptedProvider : public ContextProvider {
public:
    ScriptedProvider(ProjectRootResolver& roots, std::shared_ptr<AutomationAccess> automation,
                     std::shared_ptr<AppleScriptRunner> scripts,
                     std::shared_ptr<const platform::Accessibility> accessibility);

protected:
    // The non-blank answer of `script`, when automation of `bundleID` is granted.
    std::optional<std::string> askByScript(std::string_view bundleID,
                                           std::string_view script) const;

    ProjectRootResolver& roots() const { return *roots_; }
    const platform::Accessibility& accessibility() const { return *accessibility_; }

private:
    ProjectRootResolver* roots_;
    std::shared_ptr<AutomationAccess> automation_;
    std::shared_ptr<AppleScriptRunner> scripts_;
    std::shared_ptr<const platform::Accessibility> accessibility_;
};

}  // namespace kelto
