/*
 * Turns a context's type and value into display text and actions: a short label, a group heading
 * with the home folder shown as "~", whether it can be opened, and the title of that action.
 * open() checks canOpen again. It then sends web addresses to the URL callback, and sends paths,
 * made absolute against home, to the reveal callback.
 */
#include "core/context_presentation.h"

#include "core/portable_path.h"
#include "core/text.h"
#include "core/url_components.h"

namespace kelto::ContextPresentation {

std::optional<std::string> shortLabel(std::optional<ContextType> type,
                                      std::optional<std::string_view> value,
                                      std::optional<std::string_view> domain) {
    if (!value) return std::nullopt;
    if (!type) return std::string(*value);
    switch (*type) {
        case ContextType::file:
        case ContextType::folder:
            // "~" stays "~" as well.
            return text::lastPathComponent(*value);
        case ContextType::url:
            // Uses the domain when one is given; otherwise the whole address.
            return std::string(domain ? *domain : *value);
        case ContextType::title:
        case ContextType::none:
            break;
    }
    return std::string(*value);
}

std::string groupLabel(std::optional<std::string_view> key, std::string_view home) {
    if (!key) return "Windows";
    if (!key->starts_with('/')) return std::string(*key);
    while (home.size() > 1 && home.ends_with('/')) home.remove_suffix(1);
    if (home.empty() || home == "/") return std::string(*key);
    if (*key == home) return "~";
    // The '/' check keeps "/home/u2" from becoming "~2". The index is in range because key starts
    // with home and is not equal to it, so it is longer.
    if (key->starts_with(home) && (*key)[home.size()] == '/') {
        return "~" + std::string(key->substr(home.size()));
    }
    return std::string(*key);
}

bool canOpen(std::optional<ContextType> type, std::string_view value) {
    if (!type) return false;
    switch (*type) {
        case ContextType::file:
        case ContextType::folder:
            return true;
        case ContextType::url: {
            auto url = URLComponents::parse(value);
            return url && (url->scheme == "http" || url->scheme == "https");
        }
        case ContextType::title:
        case ContextType::none:
            break;
    }
    return false;
}

std::string openTitle(std::optional<ContextType> type) {
    return type == ContextType::url ? "Open in Browser" : "Show in File Manager";
}

void open(std::optional<ContextType> type, std::string_view value, std::string_view home,
          const OpenActions& actions) {
    if (!canOpen(type, value)) return;
    if (type == ContextType::url) {
        if (actions.openURL) actions.openURL(std::string(value));
        return;
    }
    std::string path = PortablePath::absolute(value, home);
    // Only absolute results are revealed; a relative result is dropped.
    if (path.starts_with('/') && actions.revealFile) actions.revealFile(path);
}

}  // namespace kelto::ContextPresentation
