/*
 * Turns what a window shows into an ActivityContext: a trimmed title, a normalized URL, or a file
 * path made portable against the home directory along with its project root. document chooses
 * between the path and URL forms by scheme. The file-URL helpers refuse any malformed input.
 */
#include "tracking/activity_context.h"

#include "core/portable_path.h"
#include "core/text.h"
#include "core/url_normalizer.h"
#include "tracking/project_root_resolver.h"

namespace kelto {
namespace {

using text::hexDigitValue;
using text::isAsciiDigit;
using text::isAsciiLetter;

// Characters a URL may hold as written: unreserved, reserved, "%", and unencoded non-ASCII
// (checked as UTF-8 after decoding).
bool isURLCharacter(char c) {
    static constexpr std::string_view other = "-._~:/?#[]@!$&'()*+,;=%";
    return isAsciiLetter(c) || isAsciiDigit(c) || other.find(c) != std::string_view::npos ||
           static_cast<unsigned char>(c) >= 0x80;
}

// The scheme of a URL ("scheme:..."), or none.
std::optional<std::string_view> schemeOf(std::string_view raw) {
    std::size_t colon = raw.find(':');
    // The scheme ends at the first colon and must start with a letter: "mailto:x" gives "mailto",
    // while ":x" and "1a:b" give none.
    if (colon == std::string_view::npos || colon == 0 || !isAsciiLetter(raw[0])) return std::nullopt;
    for (char c : raw.substr(0, colon)) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    return raw.substr(0, colon);
}

// Decodes %XX escapes; none for a broken escape, an escaped NUL or a result that is not UTF-8.
std::optional<std::string> percentDecoded(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // An escape needs two more characters, so "a%4" is refused.
        if (i + 2 >= s.size()) return std::nullopt;
        int hi = hexDigitValue(s[i + 1]), lo = hexDigitValue(s[i + 2]);
        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return std::nullopt;
        // Decoded bytes may be parts of a multibyte character, so UTF-8 is checked only on the
        // whole result.
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    if (text::validUtf8(out) != out) return std::nullopt;
    return out;
}

// The decoded path of a "file:" URL (after "file:", with or without an authority).
std::optional<FileURL> filePath(std::string_view afterScheme) {
    // Every character is checked before the query is cut, so a space anywhere, in the query too,
    // refuses the URL.
    for (char c : afterScheme) {
        if (!isURLCharacter(c)) return std::nullopt;
    }
    std::string_view rest = afterScheme.substr(0, afterScheme.find_first_of("?#"));
    if (rest.starts_with("//")) {
        std::size_t slash = rest.find('/', 2);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    }
    if (rest.empty()) return std::nullopt;
    auto decoded = percentDecoded(rest);
    if (!decoded) return std::nullopt;
    // A directory is told by a trailing slash in the still-encoded path.
    return FileURL{std::move(*decoded), rest.ends_with('/')};
}

bool isFileURL(std::string_view raw) {
    auto scheme = schemeOf(raw);
    // The scheme is compared case-insensitively, so "FILE:" counts.
    return scheme && text::lowercased(*scheme) == "file";
}

}  // namespace

std::optional<FileURL> fileURL(std::string_view raw) {
    if (!isFileURL(raw)) return std::nullopt;
    // The first colon is the one that ended the scheme, since a scheme holds none.
    return filePath(raw.substr(raw.find(':') + 1));
}

std::optional<std::string> nonBlank(std::string_view s) {
    std::string trimmed = text::trimmingWhitespaceAndNewlines(s);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

std::optional<ActivityContext> ActivityContext::title(const std::optional<std::string>& title) {
    if (!title) return std::nullopt;
    auto trimmed = nonBlank(*title);
    if (!trimmed) return std::nullopt;
    // The trimmed title serves as both the value and the window title.
    return ActivityContext{ContextType::title, trimmed, std::nullopt, std::nullopt, trimmed};
}

std::optional<ActivityContext> ActivityContext::url(std::string_view raw,
                                                    const std::optional<std::string>& title,
                                                    const ContextOptions& options) {
    // A URL the normalizer refuses gives no context, and query stripping follows the options.
    auto normalized = URLNormalizer::normalize(raw, options.stripURLQueries);
    if (!normalized) return std::nullopt;
    return ActivityContext{ContextType::url, std::move(normalized->url),
                           std::move(normalized->domain), std::nullopt, title};
}

// A given root is used as it is; otherwise the resolver is asked with the absolute path. Both the
// value and the root are then made portable against the resolver's home.
ActivityContext ActivityContext::path(std::string_view path, bool isDirectory,
                                      const std::optional<std::string>& title,
                                      const std::optional<std::string>& root,
                                      ProjectRootResolver& roots) {
    // The root is looked up on the absolute path, before it is made portable.
    std::optional<std::string> found = root ? root : roots.root(path, isDirectory);
    const std::string& home = roots.home();
    ActivityContext context;
    context.type = isDirectory ? ContextType::folder : ContextType::file;
    context.value = PortablePath::portable(path, home);
    if (found) context.root = PortablePath::portable(*found, home);
    context.windowTitle = title;
    return context;
}

std::optional<ActivityContext> ActivityContext::document(std::string_view raw,
                                                         const std::optional<std::string>& title,
                                                         const ContextOptions& options,
                                                         ProjectRootResolver& roots) {
    // A file URL that fails to parse gives none rather than falling back to the URL form; anything
    // else goes to url.
    if (isFileURL(raw)) {
        auto file = fileURL(raw);
        if (!file) return std::nullopt;
        return path(file->path, file->isDirectory, title, std::nullopt, roots);
    }
    return url(raw, title, options);
}

}  // namespace kelto
