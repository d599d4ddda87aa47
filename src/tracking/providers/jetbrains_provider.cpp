#include "tracking/providers/jetbrains_provider.h"

#include "core/portable_path.h"
#include "core/text.h"
#include "tracking/project_root_resolver.h"
#include "tracking/providers/jetbrains_projects.h"
#include "tracking/providers/linux_app_families.h"
#include "tracking/providers/provider_support.h"

namespace kelto {

JetBrainsProvider::JetBrainsProvider(ContextOptions options, ProjectRootResolver& roots,
                                     std::shared_ptr<JetBrainsProjects> projects,
                                     std::shared_ptr<const platform::Accessibility> accessibility)
    : options_(options),
      roots_(&roots),
      projects_(std::move(projects)),
      accessibility_(std::move(accessibility)) {}

bool JetBrainsProvider::canHandle(std::string_view bundleID) const {
    return bundleID.starts_with("com.jetbrains.") || bundleID == "com.google.android.studio" ||
           linuxAppFamily(bundleID) == AppFamily::jetBrains;
}

std::optional<ActivityContext> JetBrainsProvider::context(const AppIdentity& app) const {
    auto window = focusedWindow(*accessibility_, app);
    if (!window) return std::nullopt;
    auto title = windowTitle(*window);
    if (auto context = documentContext(*window, title, options_, *roots_)) return context;
    if (!title) return std::nullopt;
    TitleParts parts = parse(*title);
    auto folder = projects_->path(*title, parts.project);
    if (!folder) return ActivityContext::title(title);
    if (parts.file && containsText(*parts.file, "/")) {
        std::string file = parts.file->starts_with('/') ? *parts.file : *folder + "/" + *parts.file;
        return ActivityContext::path(file, false, title, folder, *roots_);
    }
    // A bare file name could lie anywhere in the project: only the project is known.
    auto context = ActivityContext::title(title);
    if (context) context->root = PortablePath::portable(*folder, roots_->home());
    return context;
}

JetBrainsProvider::TitleParts JetBrainsProvider::parse(std::string_view title) {
    std::size_t first = title.find(kEnDashSeparator);
    TitleParts parts{text::trimmingWhitespace(title.substr(0, first)), std::nullopt};
    if (first == std::string_view::npos) return parts;
    std::string_view file = title.substr(first + kEnDashSeparator.size());
    if (file.ends_with(']')) {
        if (std::size_t bracket = file.rfind(" ["); bracket != std::string_view::npos) {
            file = file.substr(0, bracket);
        }
    }
    parts.file = nonBlank(file);
    return parts;
}

}  // namespace kelto
