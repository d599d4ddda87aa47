/*
 * Finds where an escape or a bracketed set ends in a UTF-8 regex pattern, stepping over whole
 * multibyte characters. regexSetEnd walks a set, keeping a depth count for nested sets and
 * skipping escapes through regexEscapeEnd, so a "[" or "]" after a backslash never changes the
 * depth.
 */
#include "core/regex_set.h"

namespace kelto {
namespace {

// Continuation bytes have 10 as their top two bits (0x80 to 0xBF).
constexpr bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Past the character that starts at `i`.
std::size_t characterEnd(std::string_view p, std::size_t i) {
    if (i >= p.size()) return p.size();
    ++i;
    while (i < p.size() && isContinuation(p[i])) ++i;
    return i;
}

}  // namespace

std::size_t regexEscapeEnd(std::string_view p, std::size_t backslash) {
    const std::size_t escaped = backslash + 1;
    if (escaped >= p.size()) return p.size();
    const std::size_t end = characterEnd(p, escaped);
    // For "\c]" with the backslash at 0, end is 2, and the result is 3, so the "]" is read as the
    // control letter and does not close a set.
    return p[escaped] == 'c' ? characterEnd(p, end) : end;
}

std::optional<std::size_t> regexSetEnd(std::string_view p, std::size_t open) {
    std::size_t i = open;
    bool understood = true;
    auto enter = [&] {
        ++i;
        // A leading "^" is stepped over first, so "[^]" is still caught by the check below.
        if (i < p.size() && p[i] == '^') ++i;
        // Whether a "]" right after the opening is literal is left alone.
        if (i < p.size() && p[i] == ']') understood = false;
    };
    enter();
    int depth = 1;
    while (understood && i < p.size() && depth > 0) {
        const char c = p[i];
        if (c == '\\') {
            if (i + 1 >= p.size() || p[i + 1] == 'Q' || p[i + 1] == 'E') return std::nullopt;
            i = regexEscapeEnd(p, i);
        } else if (c == '[') {
            ++depth;
            enter();
        } else {
            if (c == ']') --depth;
            ++i;
        }
    }
    // For "[a[b]]", depth goes 1, 2, 1, 0, and i stops at 6, just past the last "]".
    if (!understood || depth > 0) return std::nullopt;
    return i;
}

}  // namespace kelto
