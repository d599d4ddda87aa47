/*
 * Interprets text typed into the website sheet. domain normalises it as the ignore set does,
 * isValid checks the resulting host, and refusal and hint turn that verdict into the error and the
 * hint the sheet shows.
 */
#include "settings/website_entry.h"

#include "core/ignore_set.h"
#include "shell/kit/bidi_isolate.h"
#include "shell/kit/localization.h"

namespace kelto::WebsiteEntry {

std::string domain(std::string_view text) { return IgnoreSet::normalizedDomain(text); }

bool isValid(std::string_view domain) {
    if (domain.find(' ') != std::string_view::npos) return false;
    if (domain == "localhost") return true;
    // i runs from 1 to size−2, so a dot only counts when it has a non-dot character on each side.
    // "a.b" passes, while "a..b" and ".com" fail. One such dot anywhere is enough: in "a..b.c" the
    // last dot passes.
    for (std::size_t i = 1; i + 1 < domain.size(); ++i) {
        if (domain[i] == '.' && domain[i - 1] != '.' && domain[i + 1] != '.') return true;
    }
    return false;
}

QString refusal(std::string_view text) {
    const std::string host = domain(text);
    // Input that is blank or whitespace only gets no refusal, so nothing is shown before the user
    // types.
    if (host.empty() && text.find_first_not_of(" \t\r\n") == std::string_view::npos) return {};
    if (isValid(host)) return {};
    // Spaces are checked before emptiness, so a host containing a space is reported for that
    // reason first.
    if (host.find_first_of(" \t") != std::string::npos) return kit::L("A domain has no spaces.");
    if (host.empty()) return kit::L("This address has no domain.");
    return kit::L("A domain needs a dot between names, as in example.com; localhost is the one "
                  "name without.");
}

QString hint(std::string_view text) {
    const std::string host = domain(text);
    if (!isValid(host)) return kit::L("Enter a domain or paste an address.");
    return kit::L("Ignores %@ and its subdomains.", kit::isolated(std::string_view(host), kit::kJoinedFieldLimit));
}

}  // namespace kelto::WebsiteEntry
