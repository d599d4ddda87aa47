/*
 * Turns the POSIX locale environment into ICU locale ids. setting takes the first non-empty value
 * of LC_ALL, the category's variable and LANG; icuID cuts codeset and modifier, maps "C", "POSIX"
 * and the empty name to en_US_POSIX, and does the same for a language missing from ICU's available
 * locales.
 */
#include "core/user_locale.h"

#include <unicode/locid.h>

#include <cstdlib>
#include <set>

namespace kelto::UserLocale {
namespace {

constexpr const char* kPosix = "en_US_POSIX";

std::string setting(const char* category) {
    for (const char* variable : {"LC_ALL", category, "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return {};
}

bool hasData(const std::string& language) {
    // Built once, on the first call, from the languages of ICU's available locales, so a region
    // ICU lacks still passes if its language has data.
    static const std::set<std::string> languages = [] {
        std::set<std::string> out;
        int32_t count = 0;
        const icu::Locale* available = icu::Locale::getAvailableLocales(count);
        for (int32_t i = 0; i < count; ++i) out.insert(available[i].getLanguage());
        return out;
    }();
    return languages.contains(language);
}

}  // namespace

std::string dates() {
    return icuID(datesSetting());
}

std::string datesSetting() {
    return setting("LC_TIME");
}

std::string numbers() {
    return icuID(setting("LC_NUMERIC"));
}

std::string icuID(std::string_view posixName) {
    // "de_DE.UTF-8" finds '.' at 5 and keeps "de_DE"; a name with neither '.' nor '@' is kept
    // whole.
    const std::string_view name = posixName.substr(0, posixName.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return kPosix;
    const icu::Locale locale(std::string(name).c_str());
    // "xx_YY" can give a valid locale, but with no data for "xx" it falls back to en_US_POSIX.
    if (locale.isBogus() || !hasData(locale.getLanguage())) return kPosix;
    return locale.getName();
}

}  // namespace kelto::UserLocale
