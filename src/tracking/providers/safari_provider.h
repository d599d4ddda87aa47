#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/accessibility.h"
#include "tracking/context_provider.h"
#include "tracking/providers/ax_element.h"
#include "tracking/providers/window_flag_cache.h"

namespace kelto {

// Safari: the address from the toolbar's address field.
class SafariProvider : public ContextProvider {
public:
    static constexpr std::array<std::string_view, 2> bundleIDs{"com.apple.Safari",
                                                               "com.apple.SafariTechnologyPreview"};

    SafariProvider(
        ContextOptions options, std::shared_ptr<const platform::Accessibility> accessibility,
        std::shared_ptr<WindowFlagCache> privateWindows = std::make_shared<WindowFlagCache>(50));

    bool canHandle(std::string_view bundleID) const override;
    std::optional<ActivityContext> context(const AppIdentity& app) const override;

    // A window's tree marks private windows in an identifier; else the title says so.
    static bool isPrivate(const AXElement& window, const std::optional<std::string>& title);

private:
    std::optional<std::string> address(const AXElement& window) const;

    ContextOptions options_;
    std::shared_ptr<const platform::Accessibility> accessibility_;
    std::shared_ptr<WindowFlagCache> privateWindows_;
};

}  // namespace kelto
