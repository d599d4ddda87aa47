#include "tracking/providers/finder_provider.h"

#include "tracking/providers/linux_app_families.h"
#include "tracking/providers/provider_support.h"

namespace kelto {

bool FinderProvider::canHandle(std::string_view id) const {
    return id == bundleID || linuxAppFamily(id) == AppFamily::fileManager;
}

std::optional<ActivityContext> FinderProvider::context(const AppIdentity& app) const {
    auto window = focusedWindow(accessibility(), app);
    if (!window) return std::nullopt;
    auto title = windowTitle(*window);
    if (auto folder = askByScript(bundleID, script)) {
        return ActivityContext::path(*folder, true, title, std::nullopt, roots());
    }
    return ActivityContext::title(title);
}

}  // namespace kelto
