/*
 * Claims the listed terminal bundle IDs and any Linux app of the terminal family. For such an app
 * it finds the working directory of the focused window in this order: the window's document URL,
 * then (for iTerm2 only) a script asking for its current session's path, then a path found in the
 * title. When none of these gives a path, the context is the title alone.
 */
#include "tracking/providers/terminal_provider.h"

#include <algorithm>
#include <vector>

#include "core/portable_path.h"
#include "core/regular_expression.h"
#include "core/text.h"
#include "tracking/project_root_resolver.h"
#include "tracking/providers/linux_app_families.h"
#include "tracking/providers/provider_support.h"

namespace kelto {
namespace {

// Cuts at every occurrence and keeps the pieces between, empty ones included, so text without the
// separator gives one piece; "a - b" with " - " gives "a" and "b".
std::vector<std::string_view> splitAll(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> out;
    for (;;) {
        std::size_t at = text.find(separator);
        if (at == std::string_view::npos) break;
        out.push_back(text.substr(0, at));
        text.remove_prefix(at + separator.size());
    }
    out.push_back(text);
    return out;
}

// Each separator re-splits every piece left by the one before, and blank pieces are dropped at the
// end, so the parts keep the order they have in the title.
std::vector<std::string> titleParts(std::string_view title) {
    std::vector<std::string_view> pieces{title};
    for (std::string_view separator : {kEmDashSeparator, kEnDashSeparator, kHyphenSeparator}) {
        std::vector<std::string_view> next;
        for (std::string_view piece : pieces) {
            auto split = splitAll(piece, separator);
            next.insert(next.end(), split.begin(), split.end());
        }
        pieces = std::move(next);
    }
    std::vector<std::string> parts;
    for (std::string_view piece : pieces) {
        if (auto part = nonBlank(piece)) parts.push_back(std::move(*part));
    }
    return parts;
}

// "user@host:path" as a shell prompt shows it.
const RegularExpression& remotePrompt() {
    static const auto expression = RegularExpression::compile(R"(^[^\s@]+@[^\s:]+:(.+)$)", false);
    return *expression;
}

}  // namespace

bool TerminalProvider::canHandle(std::string_view bundleID) const {
    return std::find(bundleIDs.begin(), bundleIDs.end(), bundleID) != bundleIDs.end() ||
           linuxAppFamily(bundleID) == AppFamily::terminal;
}

std::optional<ActivityContext> TerminalProvider::context(const AppIdentity& app) const {
    auto window = focusedWindow(accessibility(), app);
    if (!window) return std::nullopt;
    auto title = windowTitle(*window);
    auto folder = [&](const std::string& path) {
        return ActivityContext::path(path, true, title, std::nullopt, roots());
    };
    // A terminal's document is its working directory, with or without a trailing slash.
    if (auto document = window->document()) {
        if (auto file = fileURL(*document)) return folder(file->path);
    }
    if (app.bundleID == iTermBundleID) {
        if (auto session = askByScript(iTermBundleID, iTermScript);
            session && session->starts_with('/')) {
            return folder(*session);
        }
    }
    if (title) {
        if (auto found = path(*title))
            return folder(PortablePath::absolute(*found, roots().home()));
    }
    return ActivityContext::title(title);
}

std::optional<std::string> TerminalProvider::path(std::string_view title) {
    for (const std::string& part : titleParts(title)) {
        // "me@box: ~/code" captures " ~/code", which is trimmed to "~/code"; a captured remote
        // path that starts with neither '~' nor '/' is not returned from here.
        if (auto captured = remotePrompt().capture(part, 1)) {
            std::string remote = text::trimmingWhitespace(*captured);
            if (remote.starts_with('~') || remote.starts_with('/')) return remote;
        }
        if (part == "~" || part.starts_with("~/") || part.starts_with('/')) return part;
    }
    return std::nullopt;
}

}  // namespace kelto
