#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelto {

// An absolute URL reference split by the RFC 3986 generic syntax. Every part is kept as
// written: percent escapes are never decoded or re-encoded, and letter case is untouched.
struct URLComponents {
    std::string scheme;
    bool hasAuthority = false;
    std::string host;                 // with the brackets of an IP literal
    std::optional<std::string> port;  // digits as written, possibly empty
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    // No value for a reference without a scheme, with control characters or white space,
    // invalid UTF-8, or an authority that is not well formed. User information is dropped.
    static std::optional<URLComponents> parse(std::string_view text);
    // The components joined again in their usual order.
    std::string string() const;
};

}  // namespace kelto
