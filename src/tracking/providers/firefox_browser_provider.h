#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/accessibility.h"
#include "tracking/context_provider.h"

namespace kelto {

// Browsers of the Gecko family expose no address: the page title only, and only from a window
// whose title shows it is a browser window and not a private one.
class FirefoxBrowserProvider : public ContextProvider {
public:
    static constexpr std::array<std::string_view, 8> bundleIDs{
        "org.mozilla.firefox",
        "org.mozilla.firefoxdeveloperedition",
        "org.mozilla.nightly",
        "app.zen-browser.zen",
        "io.gitlab.librewolf-community",
        "net.waterfox.waterfox",
        "one.ablaze.floorp",
        "org.torproject.torbrowser"};
    // Every window of these is private.
    static constexpr std::array<std::string_view, 1> alwaysPrivate{"org.torproject.torbrowser"};

    explicit FirefoxBrowserProvider(std::shared_ptr<const platform::Accessibility> accessibility);

    bool canHandle(std::string_view bundleID) const override;
    std::optional<ActivityContext> context(const AppIdentity& app) const override;

    static bool isPrivate(const std::optional<std::string>& title);
    // Whether the title ends with the browser's name after its last em dash, as a browser
    // window's does when it is not private.
    static bool endsWithBrowserName(const std::string& title);
    // The title without the browser's name after its last em dash.
    static std::string pageTitle(const std::string& title);

private:
    std::shared_ptr<const platform::Accessibility> accessibility_;
};

}  // namespace kelto
