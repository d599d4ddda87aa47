#include "core/url_normalizer.h"

#include "core/text.h"
#include "core/url_components.h"

namespace kelto::URLNormalizer {
namespace {

std::string asciiLowercased(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool isDefaultPort(std::string_view scheme, std::string_view port) {
    // An empty port ("http://host:/") means the default one. Valid ports fit in 16 bits.
    unsigned value = 0;
    // "443" builds 4, 44, 443, so with "https" the port counts as default; "8080" with "http"
    // gives 8080 and is kept.
    for (char c : port) value = value * 10 + static_cast<unsigned>(c - '0');
    return port.empty() || (scheme == "http" && value == 80) || (scheme == "https" && value == 443);
}

}  // namespace

std::optional<Result> normalize(std::string_view input, bool stripQuery) {
    std::string trimmed = text::trimmingWhitespaceAndNewlines(input);
    if (trimmed.empty()) return std::nullopt;
    std::optional<URLComponents> c = URLComponents::parse(trimmed);
    if (!c) return std::nullopt;
    c->scheme = asciiLowercased(c->scheme);
    if (stripQuery) {
        c->query.reset();
        c->fragment.reset();
    }
    // Host case, port and empty path stay as written for schemes other than http and https.
    if (c->scheme != "http" && c->scheme != "https") return Result{c->string(), std::nullopt};

    // "http:foo" has a scheme but no authority, so it gives no value.
    if (!c->hasAuthority) return std::nullopt;
    c->host = text::lowercased(c->host);
    if (c->host.empty()) return std::nullopt;
    if (c->port && isDefaultPort(c->scheme, *c->port)) c->port.reset();
    if (c->path.empty()) c->path.push_back('/');
    std::string domain = c->host;
    if (domain.starts_with("www.")) domain.erase(0, 4);
    return Result{c->string(), std::move(domain)};
}

}  // namespace kelto::URLNormalizer
