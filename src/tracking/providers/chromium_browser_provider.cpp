#include "tracking/providers/chromium_browser_provider.h"

#include <algorithm>

#include "core/text.h"
#include "core/url_components.h"
#include "tracking/providers/linux_app_families.h"
#include "tracking/providers/provider_support.h"

namespace kelto {

ChromiumBrowserProvider::ChromiumBrowserProvider(
    ContextOptions options, ProjectRootResolver& roots,
    std::shared_ptr<const platform::Accessibility> accessibility)
    : options_(options),
      roots_(&roots),
      accessibility_(std::move(accessibility)),
      memory_(std::make_shared<WindowContextMemory>()) {}

bool ChromiumBrowserProvider::isFamilyMember(std::string_view bundleID) {
    return std::find(bundleIDs.begin(), bundleIDs.end(), bundleID) != bundleIDs.end() ||
           linuxAppFamily(bundleID) == AppFamily::chromium;
}

namespace {

// The browser's own pages drawn over the page, such as the address bar's suggestions, live on
// hosts of this ending.
constexpr std::string_view kBrowserInterfaceHost = ".top-chrome";

bool isBrowserInterface(const std::string& address) {
    const auto components = URLComponents::parse(address);
    return components && text::lowercased(components->host).ends_with(kBrowserInterfaceHost);
}

}  // namespace

std::optional<ActivityContext> ChromiumBrowserProvider::context(const AppIdentity& app) const {
    const auto application =
        AXElement::application(*accessibility_, app.pid, AXElement::kTimeout);
    // These browsers describe their pages only to a client that asks: once per process.
    application.setFlag(platform::attribute::manualAccessibility, true);
    auto window = application.focusedWindow();
    if (!window) return std::nullopt;
    // Only the browser's own tree tells a private window from another: the window system shows
    // both alike. Without it, neither title nor address is taken.
    if (window->source() != platform::ElementSource::application) return std::nullopt;
    // The window's name carries the private marker; it is decided on before anything of the
    // page is read.
    auto name = windowTitle(*window);
    // A window whose name cannot be read may be private: only what was read of this same
    // window before may stand in.
    if (!name) return memory_->lend(*window, std::nullopt);
    if (isPrivate(name)) return privateBrowsingContext();
    // Title and address come from the same page: the window's name follows a switch of tabs
    // only after a moment.
    std::optional<std::string> address;
    std::optional<AXElement> page;
    for (auto& shown : window->shownWebAreas()) {
        address = shown.document();
        if (address && isBrowserInterface(*address)) continue;
        page = std::move(shown);
        break;
    }
    // Every page of these browsers has an address: a window without one failed to answer, is
    // none of the browser's windows but a bubble or prompt of one (which carries no private
    // marker of its own whichever window it came from), or shows a page still loading.
    address = page && address ? nonBlank(*address) : std::nullopt;
    if (!address) return memory_->lend(*window, name);
    auto title = windowTitle(*page);
    auto context = ActivityContext::document(*address, title, options_, *roots_);
    if (!context) context = ActivityContext::title(title);
    if (context) memory_->remember(*window, name, *context);
    return context;
}

bool ChromiumBrowserProvider::isPrivate(const std::optional<std::string>& title) {
    if (!title) return false;
    if (containsText(text::lowercased(*title), "[inprivate]")) return true;
    auto split = splitAtLast(*title, kHyphenSeparator);
    if (!split) return false;
    // Any closing parenthesis at the end counts, whatever it holds: "(Incognito)" is translated.
    std::string tail = text::lowercased(split->tail);
    return tail.ends_with(')') || containsText(tail, "incognito") ||
           containsText(tail, "inprivate") || containsText(tail, "private");
}

std::string ChromiumBrowserProvider::pageTitle(const std::string& title, std::string_view appName) {
    auto split = splitAtLast(title, kHyphenSeparator);
    if (!split) return title;
    std::size_t start = appName.find_first_not_of(' ');
    if (start == std::string_view::npos) return title;
    std::string_view rest = appName.substr(start);
    std::string_view firstWord = rest.substr(0, rest.find(' '));
    if (!text::lowercased(split->tail).starts_with(text::lowercased(firstWord))) return title;
    return std::string(split->head);
}

}  // namespace kelto
