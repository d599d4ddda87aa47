#include "shell/kit/localization.h"

namespace kelto::kit {
namespace {

QString argumentText(const LocalizedArgument& argument) {
    if (const auto* text = std::get_if<QString>(&argument)) return *text;
    return QString::number(std::get<std::int64_t>(argument));
}

}  // namespace

QString localized(std::string_view key, const std::vector<LocalizedArgument>& arguments) {
    // Translations would be looked up here by key; the keys are the English texts.
    const std::string_view format = key;
    if (arguments.empty()) return qtext(format);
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
            literalStart = i + 2;
            ++i;
            continue;
        }
        if (rest.starts_with('@')) length = 2;
        else if (rest.starts_with("lld")) length = 4;
        if (length == 0 || next >= arguments.size()) continue;
        flush(i);
        out += argumentText(arguments[next++]);
        literalStart = i + length;
        i += length - 1;
    }
    flush(format.size());
    return out;
}

}  // namespace kelto::kit
