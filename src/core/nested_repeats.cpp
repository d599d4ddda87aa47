#include "core/nested_repeats.h"

#include <cstddef>
#include <optional>

#include "core/regex_set.h"

namespace kelto {
namespace {

constexpr bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool isPunctuation(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > ' ' && u < 0x7F && !(c >= '0' && c <= '9') && !(c >= 'a' && c <= 'z') &&
           !(c >= 'A' && c <= 'Z');
}

// Past the "}" of a "\p{…}"-like escape whose "{" is at `brace`.
std::optional<std::size_t> braceEnd(std::string_view p, std::size_t brace) {
    const std::size_t close = p.find('}', brace);
    if (close == std::string_view::npos) return std::nullopt;
    return close + 1;
}

// Past the escape at `i` (its "\"), for copying; no value for one that changes how the rest
// reads or refers back (quoting, back-references).
std::optional<std::size_t> escapeEnd(std::string_view p, std::size_t i) {
    if (i + 1 >= p.size()) return std::nullopt;
    const char c = p[i + 1];
    if (c == 'Q' || c == 'E' || c == 'k' || (c >= '1' && c <= '9')) return std::nullopt;
    if ((c == 'p' || c == 'P' || c == 'x' || c == 'N') && i + 2 < p.size() && p[i + 2] == '{') {
        return braceEnd(p, i + 2);
    }
    return regexEscapeEnd(p, i);
}

// Past the single-character atom at `i`: a literal, ".", a class escape, a property or a set.
std::optional<std::size_t> characterEnd(std::string_view p, std::size_t i) {
    if (i >= p.size()) return std::nullopt;
    const char c = p[i];
    if (c == '.') return i + 1;
    if (c == '[') return regexSetEnd(p, i);
    if (c == '\\') {
        if (i + 1 >= p.size()) return std::nullopt;
        const char e = p[i + 1];
        if (isPunctuation(e) || std::string_view("dDwWsShHvV").find(e) != std::string_view::npos) {
            return i + 2;
        }
        if ((e == 'p' || e == 'P') && i + 2 < p.size() && p[i + 2] == '{') {
            return braceEnd(p, i + 2);
        }
        return std::nullopt;
    }
    if (std::string_view("()[]{}|*+?^$#").find(c) != std::string_view::npos || c == ' ') {
        return std::nullopt;
    }
    std::size_t end = i + 1;
    while (end < p.size() && isContinuation(p[end])) ++end;
    return end;
}

bool isGreedyRepeat(std::string_view p, std::size_t i) {
    return i < p.size() && (p[i] == '+' || p[i] == '*') &&
           !(i + 1 < p.size() && std::string_view("?+*{").find(p[i + 1]) != std::string_view::npos);
}

// A "(" or "(?:" group at `i` holding one greedily repeated character and itself greedily
// repeated: its flat form and where it ends.
struct Flat {
    std::string text;
    std::size_t end;
};
std::optional<Flat> nested(std::string_view p, std::size_t i) {
    std::size_t j = i + 1;
    if (p.substr(j, 2) == "?:") {
        j += 2;
    } else if (j < p.size() && p[j] == '?') {
        return std::nullopt;
    }
    const auto character = characterEnd(p, j);
    if (!character || !isGreedyRepeat(p, *character)) return std::nullopt;
    const std::size_t close = *character + 1;
    if (close >= p.size() || p[close] != ')' || !isGreedyRepeat(p, close + 1)) return std::nullopt;
    const bool oneOrMore = p[*character] == '+' && p[close + 1] == '+';
    return Flat{std::string(p.substr(j, *character - j)) + (oneOrMore ? '+' : '*'), close + 2};
}

// Free spacing ("(?x)", "(?ix:") changes what spaces and "#" mean; a comment ("(?#…)") holds
// anything.
bool spacesFreely(std::string_view p) {
    if (p.find("(?#") != std::string_view::npos) return true;
    for (std::size_t at = p.find("(?"); at != std::string_view::npos; at = p.find("(?", at + 2)) {
        for (std::size_t k = at + 2; k < p.size() && p[k] != ')' && p[k] != ':'; ++k) {
            if (p[k] == 'x') return true;
            if (!((p[k] >= 'a' && p[k] <= 'z') || p[k] == '-')) break;
        }
    }
    return false;
}

// One pass; no value when the pattern is not one this reading follows.
std::optional<std::string> flattenOnce(std::string_view p) {
    std::string out;
    out.reserve(p.size());
    std::size_t i = 0;
    while (i < p.size()) {
        std::optional<std::size_t> end;
        if (p[i] == '(') {
            if (auto flat = nested(p, i)) {
                out += flat->text;
                i = flat->end;
                continue;
            }
            end = i + 1;
        } else if (p[i] == '\\') {
            end = escapeEnd(p, i);
        } else if (p[i] == '[') {
            end = regexSetEnd(p, i);
        } else {
            end = i + 1;
        }
        if (!end) return std::nullopt;
        out.append(p.substr(i, *end - i));
        i = *end;
    }
    return out;
}

}  // namespace

std::string flattenNestedRepeats(std::string_view pattern) {
    std::string flat(pattern);
    if (spacesFreely(pattern)) return flat;
    // "((a+)+)+" needs a pass for each level.
    while (auto next = flattenOnce(flat)) {
        if (*next == flat) break;
        flat = std::move(*next);
    }
    return flat;
}

}  // namespace kelto
