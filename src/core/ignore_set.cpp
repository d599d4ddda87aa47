/*
 * Filters ignore rules down to those in force on this device, then tests a subject against them in
 * order. Matching normalises the rule's value and compares it with the subject: app ids
 * case-insensitively, hosts by a dot-bounded suffix, paths by a folder-bounded prefix after both
 * sides are normalised.
 */
#include "core/ignore_set.h"

#include "core/home_directory.h"
#include "core/portable_path.h"
#include "core/text.h"

namespace kelto {

IgnoreSet::IgnoreSet(const std::vector<IgnoreRule>& rules,
                     const std::unordered_map<std::string, WeeklySchedule>& schedules,
                     const std::string& deviceID) {
    for (const IgnoreRule& rule : rules) {
        // Disabled and deleted rules are dropped here, so match never sees them.
        if (!rule.enabled || rule.deleted) continue;
        if (rule.appliesToDevice && *rule.appliesToDevice != deviceID) continue;
        if (!rule.scheduleID) {
            entries_.push_back({rule, std::nullopt});
        } else if (auto s = schedules.find(*rule.scheduleID); s != schedules.end()) {
            // The entry holds its own copies of rule and schedule, so the set does not depend on
            // its inputs afterwards.
            entries_.push_back({rule, s->second});
        }
    }
}

const IgnoreSet& IgnoreSet::empty() {
    static const IgnoreSet set({}, {}, "");
    return set;
}

std::optional<IgnoreRule> IgnoreSet::match(const IgnoreSubject& subject, Date at,
                                           const Calendar& calendar) const {
    for (const Entry& entry : entries_) {
        if (!matches(entry.rule, subject)) continue;
        // A matching rule whose schedule is out of force does not stop the search; later entries
        // may still match.
        if (!entry.schedule || entry.schedule->contains(at, calendar)) return entry.rule;
    }
    return std::nullopt;
}

bool IgnoreSet::hasRules(IgnoreKind kind) const {
    for (const Entry& entry : entries_) {
        if (entry.rule.kind == kind) return true;
    }
    return false;
}

bool IgnoreSet::matches(const IgnoreRule& rule, const IgnoreSubject& subject) {
    // The value is trimmed at each test; a blank value matches nothing.
    const std::string value = text::trimmingWhitespaceAndNewlines(rule.value);
    if (value.empty()) return false;
    switch (rule.kind) {
        case IgnoreKind::app:
            return text::equalsIgnoringCase(subject.appID, value);
        case IgnoreKind::domain: {
            if (!subject.domain) return false;
            const std::string n = normalizedDomain(value);
            // A value with no host left ("http://") would otherwise match every host ending in ".".
            if (n.empty()) return false;
            const std::string d = text::lowercased(*subject.domain);
            // Rule "example.com" matches "example.com" and "mail.example.com" but not
            // "badexample.com", whose character before the suffix is not a dot.
            return d == n ||
                   (d.size() > n.size() && d.ends_with(n) && d[d.size() - n.size() - 1] == '.');
        }
        case IgnoreKind::path: {
            const std::string n = normalizedPath(value);
            // The slash stops "/a/b" matching "/a/bc"; root stays "/" since "//" would match
            // nothing.
            const std::string prefix = n == "/" ? n : n + "/";
            for (const std::string& path : subject.paths) {
                const std::string q = normalizedPath(path);
                if (q == n || q.starts_with(prefix)) return true;
            }
            return false;
        }
    }
    return false;
}

std::string IgnoreSet::normalizedDomain(std::string_view input) {
    std::string s = text::lowercased(text::trimmingWhitespaceAndNewlines(input));
    if (auto scheme = s.find("://"); scheme != std::string::npos) s.erase(0, scheme + 3);
    if (auto cut = s.find_first_of("/?#"); cut != std::string::npos) s.erase(cut);
    // A user name and password pasted with an address are no part of its host.
    if (auto at = s.rfind('@'); at != std::string::npos) s.erase(0, at + 1);
    // The colons of an IP literal ("[::1]") are no port.
    const std::size_t literalEnd = s.starts_with('[') ? s.find(']') : 0;
    // literalEnd is 0 without a bracket, so the last colon is a port; "[::1]:80" has "]" at 4 and
    // its last colon at 5, so ":80" goes, while in "[::1]" the colon at 2 stays; an unclosed "["
    // removes nothing.
    if (auto port = s.rfind(':');
        port != std::string::npos && literalEnd != std::string::npos && port >= literalEnd) {
        s.erase(port);
    }
    if (s.starts_with("www.")) s.erase(0, 4);
    return s;
}

std::string IgnoreSet::normalizedPath(std::string_view input) {
    // Trailing slashes are dropped but never the last character, so a bare "/" survives.
    std::string s = text::lowercased(PortablePath::portable(input, homeDirectory()));
    while (s.size() > 1 && s.ends_with('/')) s.pop_back();
    return s;
}

}  // namespace kelto
