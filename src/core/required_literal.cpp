#include "core/required_literal.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "core/regex_set.h"

namespace kelto {
namespace {

constexpr bool isAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

constexpr char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool isPunctuation(char c) {
    return isAscii(c) && c > ' ' && c < 0x7F && !(c >= '0' && c <= '9') &&
           !(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z');
}

// What part of a pattern needs: `exact` when it matches that text and nothing else, and the
// longest text any of its matches contains.
struct Need {
    std::optional<std::string> exact;
    std::string longest;
};

// Reads the understood subset; `failed` for anything else.
class Reader {
public:
    explicit Reader(std::string_view pattern) : p_(pattern) {}

    std::optional<std::string> longestRequired() {
        Need need = sequence();
        if (failed_ || i_ != p_.size()) return std::nullopt;
        return need.longest;
    }

private:
    struct Repeat {
        std::size_t least = 1;
        bool given = false;
    };

    bool more() const { return !failed_ && i_ < p_.size(); }
    Need fail() {
        failed_ = true;
        return {};
    }

    // Up to the group's ")" or the end.
    Need sequence() {
        std::string run;
        std::string longest;
        bool exact = true;
        bool alternatives = false;
        auto keep = [&](const std::string& text) {
            if (text.size() > longest.size()) longest = text;
        };
        auto endRun = [&] {
            keep(run);
            run.clear();
        };
        while (more() && p_[i_] != ')') {
            if (p_[i_] == '|') {
                ++i_;
                alternatives = true;
                continue;
            }
            const Need atom = this->atom();
            const Repeat repeat = this->repeat();
            if (failed_) return {};
            if (repeat.least == 0) {
                exact = false;
                endRun();
            } else if (!atom.exact) {
                exact = false;
                endRun();
                keep(atom.longest);
            } else if (repeat.given) {
                // Its first copy follows what came before, its last precedes what comes after.
                exact = false;
                run += *atom.exact;
                endRun();
                run = *atom.exact;
            } else {
                run += *atom.exact;
            }
        }
        endRun();
        if (alternatives) return {};
        if (exact) return {longest, longest};
        return {std::nullopt, longest};
    }

    Need atom() {
        const char c = p_[i_];
        switch (c) {
            case '(': {
                ++i_;
                if (i_ < p_.size() && p_[i_] == '?') {
                    if (i_ + 1 >= p_.size() || p_[i_ + 1] != ':') return fail();
                    i_ += 2;
                }
                Need inner = sequence();
                if (failed_ || i_ >= p_.size()) return fail();
                ++i_;
                return inner;
            }
            case '[': return set();
            case '.':
            case '^':
            case '$': ++i_; return {};
            case '\\': return escape();
            case '*':
            case '+':
            case '?':
            case '{':
            case '}':
            case ']': return fail();
            default: break;
        }
        if (isAscii(c)) {
            ++i_;
            return {std::string(1, c), std::string(1, c)};
        }
        // Any other character: some may match ASCII text when case is ignored.
        ++i_;
        while (i_ < p_.size() && (static_cast<unsigned char>(p_[i_]) & 0xC0) == 0x80) ++i_;
        return {};
    }

    Need escape() {
        if (i_ + 1 >= p_.size()) return fail();
        const char c = p_[i_ + 1];
        // One control character, whatever follows the "c".
        if (c == 'c') {
            i_ = regexEscapeEnd(p_, i_);
            return {};
        }
        i_ += 2;
        if (isPunctuation(c)) return {std::string(1, c), std::string(1, c)};
        // Classes, anchors and single control characters.
        if (std::string_view("dDwWsSbBAzZGhHvVRXtnrfae").find(c) != std::string_view::npos) {
            return {};
        }
        return fail();
    }

    Need set() {
        const auto end = regexSetEnd(p_, i_);
        if (!end) return fail();
        i_ = *end;
        return {};
    }

    std::optional<std::size_t> number() {
        const std::size_t start = i_;
        std::size_t value = 0;
        while (i_ < p_.size() && p_[i_] >= '0' && p_[i_] <= '9' && i_ - start < 9) {
            value = value * 10 + static_cast<std::size_t>(p_[i_] - '0');
            ++i_;
        }
        if (i_ == start) return std::nullopt;
        return value;
    }

    Repeat repeat() {
        if (!more()) return {};
        Repeat out{.least = 1, .given = true};
        switch (p_[i_]) {
            case '*':
            case '?': out.least = 0; ++i_; break;
            case '+': ++i_; break;
            case '{': {
                ++i_;
                const auto least = number();
                if (!least) {
                    failed_ = true;
                    return {};
                }
                out.least = *least;
                if (i_ < p_.size() && p_[i_] == ',') {
                    ++i_;
                    number();
                }
                if (i_ >= p_.size() || p_[i_] != '}') {
                    failed_ = true;
                    return {};
                }
                ++i_;
                break;
            }
            default: return {};
        }
        // Lazy or possessive: the same least count.
        if (i_ < p_.size() && (p_[i_] == '?' || p_[i_] == '+')) ++i_;
        if (i_ < p_.size() && std::string_view("*+?{").find(p_[i_]) != std::string_view::npos) {
            failed_ = true;
        }
        return out;
    }

    std::string_view p_;
    std::size_t i_ = 0;
    bool failed_ = false;
};

}  // namespace

RequiredLiteral RequiredLiteral::of(std::string_view pattern, bool caseInsensitive) {
    RequiredLiteral out;
    out.caseInsensitive_ = caseInsensitive;
    if (auto longest = Reader(pattern).longestRequired()) {
        out.text_ = std::move(*longest);
        if (caseInsensitive) {
            std::transform(out.text_.begin(), out.text_.end(), out.text_.begin(), lowerAscii);
        }
    }
    return out;
}

bool RequiredLiteral::rulesOutNonEmpty(std::string_view subject) const {
    // A case-sensitive literal of ASCII is its own bytes in any UTF-8 subject.
    if (!caseInsensitive_) return subject.find(text_) == std::string_view::npos;
    if (std::all_of(subject.begin(), subject.end(), isAscii)) {
        const auto found = std::search(subject.begin(), subject.end(), text_.begin(), text_.end(),
                                       [](char s, char t) { return lowerAscii(s) == t; });
        return found == subject.end();
    }
    // Folded as the engine folds when it ignores case (full folding, each character on its
    // own): a stretch that matches the literal folds to it, so the folded subject holds it.
    // U+212A KELVIN SIGN folds to "k", U+00DF to "ss".
    std::string folded;
    icu::UnicodeString::fromUTF8(
        icu::StringPiece(subject.data(), static_cast<int32_t>(subject.size())))
        .foldCase(U_FOLD_CASE_DEFAULT)
        .toUTF8String(folded);
    return folded.find(text_) == std::string::npos;
}

}  // namespace kelto
