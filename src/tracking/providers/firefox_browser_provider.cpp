#include "tracking/providers/firefox_browser_provider.h"

#include <algorithm>

#include "core/text.h"
#include "tracking/providers/linux_app_families.h"
#include "tracking/providers/provider_support.h"

namespace kelto {

FirefoxBrowserProvider::FirefoxBrowserProvider(
    std::shared_ptr<const platform::Accessibility> accessibility)
    : accessibility_(std::move(accessibility)) {}

bool FirefoxBrowserProvider::canHandle(std::string_view bundleID) const {
    if (std::find(bundleIDs.begin(), bundleIDs.end(), bundleID) != bundleIDs.end()) return true;
    auto family = linuxAppFamily(bundleID);
    return family == AppFamily::gecko || family == AppFamily::alwaysPrivateGecko;
}

std::optional<ActivityContext> FirefoxBrowserProvider::context(const AppIdentity& app) const {
    if (std::find(alwaysPrivate.begin(), alwaysPrivate.end(), app.bundleID) !=
            alwaysPrivate.end() ||
        linuxAppFamily(app.bundleID) == AppFamily::alwaysPrivateGecko) {
        return privateBrowsingContext();
    }
    auto window = focusedWindow(*accessibility_, app);
    if (!window) return std::nullopt;
    auto title = windowTitle(*window);
    if (isPrivate(title)) return privateBrowsingContext();
    if (!title) return std::nullopt;
    return ActivityContext::title(pageTitle(*title));
}

bool FirefoxBrowserProvider::isPrivate(const std::optional<std::string>& title) {
    if (!title) return false;
    auto split = splitAtLast(*title, kEmDashSeparator);
    return split && containsText(text::lowercased(split->tail), "private browsing");
}

std::string FirefoxBrowserProvider::pageTitle(const std::string& title) {
    auto split = splitAtLast(title, kEmDashSeparator);
    if (!split) return title;
    std::string tail = text::lowercased(split->tail);
    for (std::string_view name : {"firefox", "zen", "librewolf", "waterfox", "floorp"}) {
        if (containsText(tail, name)) return std::string(split->head);
    }
    return title;
}

}  // namespace kelto
