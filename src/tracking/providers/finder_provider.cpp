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
    if (auto folder = shownFolder(*window)) {
        return ActivityContext::path(*folder, true, title, std::nullopt, roots());
    }
    return ActivityContext::title(title);
}

std::optional<std::string> FinderProvider::shownFolder(const AXElement& window) {
    std::optional<std::string> folder;
    window.first(kLocationDepth, [&](const AXElement& element) {
        auto role = element.role();
        if (role != "text" && role != "entry") return false;
        auto value = element.value();
        auto path = value ? nonBlank(*value) : std::nullopt;
        if (!path || !path->starts_with('/')) return false;
        // While the user types in it, the field shows no folder yet.
        if (element.isFocused()) return false;
        folder = std::move(path);
        return true;
    }, kItemLists);
    return folder;
}

}  // namespace kelto
