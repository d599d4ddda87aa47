/*
 * Fills in localized texts. localized first tries countedText, which formats the ICU pattern that
 * countedPattern holds for the key when the arguments match its placeholders kind by kind.
 * Otherwise it substitutes the arguments into "%@" and "%lld" in order and copies the literal runs
 * between them through qtext.
 */
#include "shell/kit/localization.h"

#include <unicode/msgfmt.h>

#include <optional>

#include "shell/kit/counted_texts.h"

namespace kelto::kit {
namespace {

QString argumentText(const LocalizedArgument& argument) {
    if (const auto* text = std::get_if<QString>(&argument)) return *text;
    // A number is written as plain decimal digits, so 1234 gives "1234".
    return QString::number(std::get<std::int64_t>(argument));
}

// The placeholders of a key in order: true for "%lld", false for "%@".
std::vector<bool> placeholders(std::string_view key) {
    std::vector<bool> out;
    for (std::size_t i = 0; i + 1 < key.size(); ++i) {
        if (key[i] != '%') continue;
        const std::string_view rest = key.substr(i + 1);
        // "%%" is stepped over as a pair and adds no entry, so its second percent never starts a
        // placeholder: for "%%@" the list is empty.
        if (rest.starts_with('%')) {
            ++i;
        } else if (rest.starts_with('@')) {
            out.push_back(false);
        } else if (rest.starts_with("lld")) {
            out.push_back(true);
        }
    }
    return out;
}

// The text of a counted key, when every placeholder has an argument of its kind.
std::optional<QString> countedText(std::string_view key,
                                   const std::vector<LocalizedArgument>& arguments) {
    const auto pattern = countedPattern(key);
    if (!pattern) return std::nullopt;
    const std::vector<bool> kinds = placeholders(key);
    // A different count sends the text to plain substitution instead.
    if (kinds.size() != arguments.size()) return std::nullopt;
    std::vector<icu::Formattable> values;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const auto* count = std::get_if<std::int64_t>(&arguments[i]);
        // Each "%lld" must get a number and each "%@" a text; a text given for "%lld" also falls
        // back.
        if (kinds[i] != (count != nullptr)) return std::nullopt;
        if (count) {
            values.emplace_back(static_cast<int64_t>(*count));
        } else {
            const QString& text = std::get<QString>(arguments[i]);
            values.emplace_back(icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()),
                                                   static_cast<int32_t>(text.size())));
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    // The forms are those of the texts' language, English.
    const icu::StringPiece source(pattern->data(), static_cast<int32_t>(pattern->size()));
    icu::MessageFormat format(icu::UnicodeString::fromUTF8(source), icu::Locale::getEnglish(),
                              status);
    icu::UnicodeString out;
    icu::FieldPosition position;
    format.format(values.data(), static_cast<int32_t>(values.size()), out, position, status);
    // A failure while building or applying the pattern falls back to plain substitution too.
    if (U_FAILURE(status)) return std::nullopt;
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

}  // namespace

QString localized(std::string_view key, const std::vector<LocalizedArgument>& arguments) {
    // Translations would be looked up here by key; the keys are the English texts.
    const std::string_view format = key;
    // Without arguments the key comes back unchanged, so "%%" stays two percent signs.
    if (arguments.empty()) return qtext(format);
    if (auto counted = countedText(key, arguments)) return *counted;
    QString out;
    out.reserve(static_cast<qsizetype>(format.size()));
    std::size_t next = 0;
    std::size_t literalStart = 0;
    auto flush = [&](std::size_t end) {
        out += qtext(format.substr(literalStart, end - literalStart));
    };
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        const std::string_view rest = format.substr(i + 1);
        std::size_t length = 0;
        if (!arguments.empty() && rest.starts_with('%')) {
            flush(i);
            out += QLatin1Char('%');
            // The literal restarts after both percent signs, and i moves past the second so it is
            // not read again.
            literalStart = i + 2;
            ++i;
            continue;
        }
        if (rest.starts_with('@')) length = 2;
        else if (rest.starts_with("lld")) length = 4;
        // A lone percent, or a placeholder with no argument left, stays in the literal run: "%@
        // and %@" with one argument keeps the second "%@".
        if (length == 0 || next >= arguments.size()) continue;
        flush(i);
        out += argumentText(arguments[next++]);
        literalStart = i + length;
        // With the loop's ++i this lands just past the placeholder: "%lld" at index 3 continues at
        // index 7.
        i += length - 1;
    }
    // Copies the literal text after the last placeholder.
    flush(format.size());
    return out;
}

}  // namespace kelto::kit
