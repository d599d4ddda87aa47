#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/accessibility.h"
#include "tracking/context_provider.h"

namespace kelto {

class JetBrainsProjects;
class ProjectRootResolver;

// JetBrains IDEs and Android Studio: the window's document, else the file the title names
// inside the project folder found among the recent projects.
class JetBrainsProvider : public ContextProvider {
public:
    struct TitleParts {
        std::string project;
        std::optional<std::string> file;
        bool operator==(const TitleParts&) const = default;
    };

    JetBrainsProvider(ContextOptions options, ProjectRootResolver& roots,
                      std::shared_ptr<JetBrainsProjects> projects,
                      std::shared_ptr<const platform::Accessibility> accessibility);

    bool canHandle(std::string_view bundleID) const override;
    std::optional<ActivityContext> context(const AppIdentity& app) const override;

    // "project – path/to/file [module]": the project name and the file, cut at en dashes.
    static TitleParts parse(std::string_view title);

private:
    ContextOptions options_;
    ProjectRootResolver* roots_;
    std::shared_ptr<JetBrainsProjects> projects_;
    std::shared_ptr<const platform::Accessibility> accessibility_;
};

}  // namespace kelto
