#include "tracking/providers/chromium_browser_provider.h"

#include <algorithm>

#include "core/text.h"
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

bool ChromiumBrowserProvider::canHandle(std::string_view bundleID) const {
    return std::find(bundleIDs.begin(), bundleIDs.end(), bundleID) != bundleIDs.end() ||
           linuxAppFamily(bundleID) == AppFamily::chromium;
}

std::optional<ActivityContext> ChromiumBrowserProvider::context(const AppIdentity& app) const {
    auto window = focusedWindow(*accessibility_, app);
    if (!window) return std::nullopt;
    // Only the page's own tree tells a private window from another: the window system shows
    // both alike. Without it, neither title nor address is taken.
    if (window->source() != platform::ElementSource::application) return std::nullopt;
    auto title = windowTitle(*window);
    // A window whose title cannot be read may be private: only what was read of this same
    // window before may stand in.
    if (!title) return memory_->lend(*window, std::nullopt);
    if (isPrivate(title)) return privateBrowsingContext();
    const auto rawTitle = title;
    title = pageTitle(*title, app.name);
    auto document = window->document();
    // Every page of these browsers has an address: a window without one failed to answer, or
    // is none of the browser's windows but a bubble or prompt of one, which carries no private
    // marker of its own whichever window it came from.
    if (!document) return memory_->lend(*window, rawTitle);
    std::optional<ActivityContext> context;
    if (auto address = document ? nonBlank(*document) : std::nullopt) {
        context = ActivityContext::document(*address, title, options_, *roots_);
    }
    if (!context) context = ActivityContext::title(title);
    if (context) memory_->remember(*window, rawTitle, *context);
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
