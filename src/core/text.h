#pragma once

#include <string>
#include <string_view>

// Text helpers on UTF-8 strings, all through ICU. Matching never depends on the user's locale.
namespace kelto::text {

// Canonical composition (NFC) and decomposition (NFD).
std::string nfc(std::string_view s);
std::string nfd(std::string_view s);

// Key for case-insensitive, canonically equivalent matching: NFD, then full Unicode case
// folding. Contains/prefix/suffix tests on two such keys ignore case and composition.
std::string matchKey(std::string_view s);
// The same appended to `out`, which must not hold `s`.
void appendMatchKey(std::string& out, std::string_view s);
// Equality ignoring case with full case folding and canonical equivalence
// ("straße" equals "STRASSE", "café" equals "cafe\u0301").
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// Lower-casing without any locale's special rules.
std::string lowercased(std::string_view s);
// Lower-casing in the given locale's rules (for display sorting).
std::string lowercased(std::string_view s, const char* locale);

// The two white-space sets: `whitespaces` (Zs and tab) and `whitespacesAndNewlines`
// (the Unicode White_Space property, line breaks included).
bool isWhitespace(char32_t c);
bool isWhitespaceOrNewline(char32_t c);
std::string trimmingWhitespace(std::string_view s);
std::string trimmingWhitespaceAndNewlines(std::string_view s);
// Also strips control and format characters (Cc, Cf) at both ends.
std::string trimmingWhitespaceNewlinesAndControls(std::string_view s);
// True when the text is empty or only white space and line breaks.
bool isBlank(std::string_view s);

// Last component of a path: "/a/b/" -> "b", "/" -> "/", "~" -> "~", "" -> "".
std::string lastPathComponent(std::string_view path);

// Order of Unicode code points (byte order of valid UTF-8).
inline bool codePointLess(std::string_view a, std::string_view b) { return a < b; }

// ASCII character classes of URLs and other machine text, never the locale's.
constexpr bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
// The value of a hexadecimal digit of either case; -1 for any other character.
constexpr int hexDigitValue(char c) {
    if (isAsciiDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
constexpr bool isHexDigit(char c) { return hexDigitValue(c) >= 0; }

// Replaces invalid UTF-8 sequences with U+FFFD.
std::string validUtf8(std::string_view s);
// No sequence of the text would be replaced.
bool isValidUtf8(std::string_view s);

}  // namespace kelto::text
