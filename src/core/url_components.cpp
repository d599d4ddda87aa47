/*
 * Splits a URL string into scheme, optional authority (host and port), path, query and fragment,
 * and rebuilds a string from those parts. `parse` first rejects control characters, white space
 * and invalid UTF-8. It then takes the scheme up to the first colon, cuts the fragment at the
 * first "#" and the query at the first "?" of what is left, and hands a "//" authority to
 * `parseAuthority`, which checks host and port. User information is dropped, so `string` never
 * reproduces it.
 */
#include "core/url_components.h"

#include <unicode/utf8.h>

#include "core/text.h"

namespace kelto {
namespace {

using text::isAsciiDigit;
using text::isAsciiLetter;
using text::isHexDigit;

bool isUnreserved(char c) {
    return isAsciiLetter(c) || isAsciiDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelim(char c) {
    return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}

// Valid UTF-8 without control characters or white space anywhere.
bool hasOnlyUrlCharacters(std::string_view s) {
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    auto length = static_cast<int32_t>(s.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(p, i, length, c);
        if (c < 0x21 || (c >= 0x7F && c <= 0x9F)) return false;  // also invalid UTF-8 (< 0)
        // Non-ASCII white space such as U+00A0 is refused here; ASCII spaces were already caught
        // by the test above.
        if (c > 0x7F && text::isWhitespaceOrNewline(static_cast<char32_t>(c))) return false;
    }
    return true;
}

bool isValidScheme(std::string_view s) {
    if (s.empty() || !isAsciiLetter(s.front())) return false;
    for (char c : s) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

// reg-name; non-ASCII is let through for internationalised host names.
bool isValidRegName(std::string_view s) {
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) continue;
        if (!isUnreserved(c) && !isSubDelim(c) && c != '%') return false;
    }
    return true;
}

// The text between "[" and "]": an IPv6 address or an IPvFuture.
bool isValidIPLiteral(std::string_view s) {
    if (s.empty()) return false;
    if (s.front() == 'v' || s.front() == 'V') {
        size_t dot = s.find('.');
        // An IPvFuture needs at least one hex digit between "v" and the dot, and text after it:
        // "v1.x" passes, while "v.x" and "v1." do not.
        if (dot == std::string_view::npos || dot < 2 || dot + 1 == s.size()) return false;
        for (char c : s.substr(1, dot - 1)) {
            if (!isHexDigit(c)) return false;
        }
        for (char c : s.substr(dot + 1)) {
            if (!isUnreserved(c) && !isSubDelim(c) && c != ':') return false;
        }
        return true;
    }
    // Otherwise only the character set is checked: at least one colon, with hex digits, colons and
    // dots, so "::1" and "fe80::1" pass.
    if (s.find(':') == std::string_view::npos) return false;
    for (char c : s) {
        if (!isHexDigit(c) && c != ':' && c != '.') return false;
    }
    return true;
}

bool isValidPort(std::string_view s) {
    unsigned value = 0;
    for (char c : s) {
        if (!isAsciiDigit(c)) return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // The check after each digit keeps the value from overflowing and caps it at 65535; an
        // empty port passes, so "host:" is accepted.
        if (value > 65535) return false;
    }
    return true;
}

bool parseAuthority(std::string_view authority, URLComponents& out) {
    // User information ends at the last "@", so a stray "@" inside it is removed with it.
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::optional<std::string_view> port;
    if (authority.starts_with('[')) {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return false;
        // The host keeps its brackets, and anything after "]" must be a colon and port:
        // "[::1]:8080" gives host "[::1]" and port "8080".
        host = authority.substr(0, close + 1);
        std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            port = rest.substr(1);
        }
        if (!isValidIPLiteral(host.substr(1, host.size() - 2))) return false;
    } else {
        // A reg-name host ends at its first colon, and everything after it is the port.
        if (size_t colon = authority.find(':'); colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        }
        if (!isValidRegName(host)) return false;
    }
    if (port && !isValidPort(*port)) return false;
    // `out` is written only after every check has passed.
    out.hasAuthority = true;
    out.host = std::string(host);
    if (port) out.port = std::string(*port);
    return true;
}

}  // namespace

std::optional<URLComponents> URLComponents::parse(std::string_view s) {
    if (!hasOnlyUrlCharacters(s)) return std::nullopt;
    size_t colon = s.find_first_of(":/?#");
    // The scheme must end at a colon before any "/", "?" or "#", so "a/b:c" is refused.
    if (colon == std::string_view::npos || s[colon] != ':') return std::nullopt;
    URLComponents c;
    c.scheme = std::string(s.substr(0, colon));
    if (!isValidScheme(c.scheme)) return std::nullopt;
    std::string_view rest = s.substr(colon + 1);

    // The fragment is cut first, so a "?" inside it stays part of the fragment.
    if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
        c.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (size_t question = rest.find('?'); question != std::string_view::npos) {
        c.query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        size_t slash = rest.find('/');
        // The authority runs to the first "/" of what is left, or to its end; the path keeps that
        // slash.
        if (slash == std::string_view::npos) slash = rest.size();
        if (!parseAuthority(rest.substr(0, slash), c)) return std::nullopt;
        rest.remove_prefix(slash);
    }
    c.path = std::string(rest);
    return c;
}

std::string URLComponents::string() const {
    std::string out = scheme + ":";
    if (hasAuthority) {
        out += "//" + host;
        if (port) out += ":" + *port;
    }
    out += path;
    // Query and fragment are written whenever present, even when empty, so "a:b?" comes back
    // unchanged.
    if (query) out += "?" + *query;
    if (fragment) out += "#" + *fragment;
    return out;
}

}  // namespace kelto
