#pragma once

#include <memory>
#include <optional>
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

private:
    ContextOptions options_;
    ProjectRootResolver* roots_;
    std::shared_ptr<const platform::Accessibility> accessibility_;
};

}  // namespace kelto
