/*
 * Implements the UTF-8 text helpers on ICU: strings are converted to ICU's UTF-16 form,
 * normalised, folded or lower-cased there, and converted back. Match keys take a fast path that
 * only lower-cases ASCII when every non-ASCII code point is inert under NFD and unchanged by case
 * folding; otherwise the text is decomposed, folded and decomposed again. Trimming walks code
 * points inward from each end with a caller's predicate. Invalid UTF-8 either stops a trim or is
 * replaced by U+FFFD.
 */
#include "core/text.h"

#include <algorithm>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/normlzr.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace kelto::text {
namespace {

icu::UnicodeString u(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

// Valid UTF-8 whose code points outside ASCII are unchanged by NFD and by case folding and do
// not interact with their neighbours.
bool keepsAllButAscii(std::string_view s) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    // Without the NFD data the fast path is refused, so the caller takes the full ICU route.
    if (U_FAILURE(status)) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    const auto length = static_cast<int32_t>(s.size());
    for (int32_t i = 0; i < length;) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        // `U8_NEXT` yields a negative code point for an ill-formed sequence, which also sends the
        // text down the full route.
        if (c < 0 || !nfd->isInert(c) || u_hasBinaryProperty(c, UCHAR_CHANGES_WHEN_CASEFOLDED)) {
            return false;
        }
    }
    return true;
}

std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

icu::UnicodeString normalize(const icu::UnicodeString& s, bool compose) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = compose ? icu::Normalizer2::getNFCInstance(status)
                                        : icu::Normalizer2::getNFDInstance(status);
    // If ICU fails, the input comes back unchanged rather than as an empty string.
    if (U_FAILURE(status)) return s;
    icu::UnicodeString out = n->normalize(s, status);
    return U_SUCCESS(status) ? out : s;
}

template <class Pred>
std::string trim(std::string_view s, Pred isSpace) {
    size_t begin = 0, end = s.size();
    auto len = static_cast<int32_t>(s.size());
    // Forward scan.
    while (begin < end) {
        int32_t i = static_cast<int32_t>(begin);
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, len, c);
        // Trimming stops at the first ill-formed sequence, so invalid UTF-8 at an end is kept.
        if (c < 0 || !isSpace(static_cast<char32_t>(c))) break;
        begin = static_cast<size_t>(i);
    }
    while (end > begin) {
        int32_t i = static_cast<int32_t>(end);
        UChar32 c;
        // `U8_PREV` steps back one code point but never before `begin`, so the scans cannot cross:
        // for "  a  ", `begin` stops at 2 and `end` at 3, giving "a".
        U8_PREV(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int32_t>(begin), i, c);
        if (c < 0 || !isSpace(static_cast<char32_t>(c))) break;
        end = static_cast<size_t>(i);
    }
    return std::string(s.substr(begin, end - begin));
}

}  // namespace

std::string nfc(std::string_view s) {
    return utf8(normalize(u(s), true));
}
std::string nfd(std::string_view s) {
    return utf8(normalize(u(s), false));
}

void appendMatchKey(std::string& out, std::string_view s) {
    // Text whose letters outside ASCII neither decompose nor fold (most addresses, paths and
    // titles: dashes, quotes, CJK) is ASCII lower-cased; folding is per code point, so the rest
    // stays as it is.
    if (keepsAllButAscii(s)) {
        // The start offset skips whatever `out` already held, so only the appended copy is
        // lower-cased.
        const std::size_t start = out.size();
        out.append(s);
        for (auto c = out.begin() + static_cast<std::ptrdiff_t>(start); c != out.end(); ++c) {
            if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
        }
        return;
    }
    icu::UnicodeString folded = normalize(u(s), false);
    // Default folding is full folding, so "ß" becomes "ss".
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    // Folding can produce characters that decompose further.
    normalize(folded, false).toUTF8String(out);
}

std::string matchKey(std::string_view s) {
    std::string out;
    appendMatchKey(out, s);
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    // Compares case-folded, canonically equivalent forms without building keys; an ICU error
    // counts as not equal.
    int32_t r = icu::Normalizer::compare(u(a), u(b), U_COMPARE_IGNORE_CASE, status);
    return U_SUCCESS(status) && r == 0;
}

std::string lowercased(std::string_view s) {
    // The root locale keeps language-specific rules, such as Turkish dotted I, out of the result.
    return utf8(u(s).toLower(icu::Locale::getRoot()));
}

std::string lowercased(std::string_view s, const char* locale) {
    return utf8(u(s).toLower(icu::Locale(locale)));
}

bool isWhitespace(char32_t c) {
    return u_isblank(static_cast<UChar32>(c));
}
bool isWhitespaceOrNewline(char32_t c) {
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

std::string trimmingWhitespace(std::string_view s) {
    return trim(s, isWhitespace);
}
std::string trimmingWhitespaceAndNewlines(std::string_view s) {
    return trim(s, isWhitespaceOrNewline);
}
std::string trimmingWhitespaceNewlinesAndControls(std::string_view s) {
    return trim(s, [](char32_t c) {
        auto category = u_charType(static_cast<UChar32>(c));
        return isWhitespaceOrNewline(c) || category == U_CONTROL_CHAR || category == U_FORMAT_CHAR;
    });
}

bool isBlank(std::string_view s) {
    return trimmingWhitespaceAndNewlines(s).empty();
}

std::string lastPathComponent(std::string_view path) {
    if (path.empty()) return {};
    size_t end = path.size();
    while (end > 0 && path[end - 1] == '/') --end;
    if (end == 0) return "/";
    size_t begin = path.rfind('/', end - 1);
    begin = begin == std::string_view::npos ? 0 : begin + 1;
    return std::string(path.substr(begin, end - begin));
}

bool isValidUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    auto len = static_cast<int32_t>(s.size());
    for (int32_t i = 0; i < len;) {
        // ASCII bytes are skipped without decoding; only lead bytes go through `U8_NEXT`.
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(p, i, len, c);
        if (c < 0) return false;
    }
    return true;
}

std::string validUtf8(std::string_view s) {
    // Nearly all text is valid: copy it whole unless a sequence needs replacing.
    if (isValidUtf8(s)) return std::string(s);

    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    auto len = static_cast<int32_t>(s.size());
    std::string out;
    out.reserve(s.size());
    for (int32_t i = 0; i < len;) {
        int32_t start = i;
        UChar32 c;
        U8_NEXT(p, i, len, c);
        // Each ill-formed sequence that `U8_NEXT` consumes becomes one U+FFFD, encoded as the
        // bytes EF BF BD.
        if (c < 0) {
            out += "\xEF\xBF\xBD";
        } else {
            out.append(s.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
        }
    }
    return out;
}

}  // namespace kelto::text
