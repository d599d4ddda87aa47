#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/accessibility.h"
#include "tracking/context_provider.h"

namespace kelto {

class ProjectRootResolver;

// Every other application: the window's document, else its title.
class GenericWindowProvider : public ContextProvider {
public:
    GenericWindowProvider(ContextOptions options, ProjectRootResolver& roots,
                          std::shared_ptr<const platform::Accessibility> accessibility);

    bool canHandle(std::string_view) const override { return true; }
    std::optional<ActivityContext> context(const AppIdentity& app) const override;

    // A window's title as shown, trimmed and without the mark a known text editor gives it
    // while the document has unsaved changes; none when blank.
    static std::optional<std::string> withoutUnsavedMark(std::string_view appID,
                                                         const std::optional<std::string>& title);

private:
    ContextOptions options_;
    ProjectRootResolver* roots_;
    std::shared_ptr<const platform::Accessibility> accessibility_;
};

}  // namespace kelto
