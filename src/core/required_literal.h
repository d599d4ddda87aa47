#pragma once

#include <string>
#include <string_view>

namespace kelto {

// A piece of text that every match of a regular expression contains, worked out from the
// pattern: a subject without it cannot match, which is known without running the engine (a
// pattern that backtracks for ages on a title answers such titles at once).
//
// Only a small, plain part of the syntax is understood: literal characters, escaped
// punctuation, groups, concatenation, quantifiers, `.`, sets, class escapes like `\d` and
// anchors. A pattern using anything else (alternation, back-references, look-around, flags,
// quoting, properties, code point escapes) requires nothing, and nothing is ruled out.
class RequiredLiteral {
public:
    RequiredLiteral() = default;
    static RequiredLiteral of(std::string_view pattern, bool caseInsensitive);

    // ASCII, lower-cased for a case-insensitive pattern; empty when nothing is required.
    const std::string& text() const { return text_; }

    // Whether `subject` certainly has no match. Ignoring case, a subject with other characters
    // than ASCII is searched folded, since some fold to ASCII letters (U+212A KELVIN SIGN
    // matches "k").
    bool rulesOut(std::string_view subject) const {
        return !text_.empty() && rulesOutNonEmpty(subject);
    }

private:
    bool rulesOutNonEmpty(std::string_view subject) const;

    std::string text_;
    bool caseInsensitive_ = false;
};

}  // namespace kelto
