#include "tracking/providers/firefox_browser_provider.h"

#include <algorithm>
#include <iterator>

#include "core/text.h"
#include "tracking/providers/linux_app_families.h"
#include "tracking/providers/provider_support.h"

namespace kelto {
namespace {

constexpr std::string_view kBrowserNames[] = {"firefox", "zen", "librewolf", "waterfox", "floorp"};
// The editions' names end with these after the browser's name.
constexpr std::string_view kNameEndings[] = {"firefox", "zen", "librewolf", "waterfox", "floorp",
                                             "developer edition", "nightly", "browser"};

}  // namespace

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
    // A private window marks its title after the browser's name in the user's language, which
    // only English shows as the words above; the browser's other windows (page information,
    // downloads) name a page of any window without saying which.
    if (!endsWithBrowserName(*title)) return std::nullopt;
    return ActivityContext::title(pageTitle(*title));
}

bool FirefoxBrowserProvider::isPrivate(const std::optional<std::string>& title) {
    if (!title) return false;
    auto split = splitAtLast(*title, kEmDashSeparator);
    return split && containsText(text::lowercased(split->tail), "private browsing");
}

bool FirefoxBrowserProvider::endsWithBrowserName(const std::string& title) {
    auto split = splitAtLast(title, kEmDashSeparator);
    if (!split) return false;
    std::string tail = text::lowercased(text::trimmingWhitespaceNewlinesAndControls(split->tail));
    bool named = std::any_of(std::begin(kBrowserNames), std::end(kBrowserNames),
                             [&](std::string_view name) { return containsText(tail, name); });
    return named && std::any_of(std::begin(kNameEndings), std::end(kNameEndings),
                                [&](std::string_view end) { return tail.ends_with(end); });
}

std::string FirefoxBrowserProvider::pageTitle(const std::string& title) {
    auto split = splitAtLast(title, kEmDashSeparator);
    if (!split) return title;
    std::string tail = text::lowercased(split->tail);
    for (std::string_view name : kBrowserNames) {
        if (containsText(tail, name)) return std::string(split->head);
    }
    return title;
}

}  // namespace kelto
