#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/calendar.h"
#include "core/date.h"
#include "core/ignore_rule.h"
#include "core/weekly_schedule.h"

namespace kelto {

// What an ignore rule is tested against.
struct IgnoreSubject {
    std::string appID;
    // The normalised host of the current page.
    std::optional<std::string> domain{};
    // The current document, folder or project root.
    std::vector<std::string> paths{};

    bool operator==(const IgnoreSubject&) const = default;
};

// The ignore rules in force on this device, each with its schedule (none: always).
class IgnoreSet {
public:
    struct Entry {
        IgnoreRule rule;
        std::optional<WeeklySchedule> schedule;
        bool operator==(const Entry&) const = default;
    };

    IgnoreSet() = default;
    // Keeps the enabled, live rules for every device or for this one. A rule whose schedule is
    // not in the map is left out (it never falls back to applying always).
    IgnoreSet(const std::vector<IgnoreRule>& rules,
              const std::unordered_map<std::string, WeeklySchedule>& schedules,
              const std::string& deviceID);
    static const IgnoreSet& empty();

    const std::vector<Entry>& entries() const { return entries_; }

    // The first rule that matches the subject and whose schedule, if any, contains the time.
    std::optional<IgnoreRule> match(const IgnoreSubject& subject, Date at,
                                    const Calendar& calendar) const;
    bool hasRules(IgnoreKind kind) const;

    // The bare lower-case host of a website text: no scheme, path, query, fragment, port or
    // leading "www.".
    static std::string normalizedDomain(std::string_view text);
    // Home-relative, lower-case, without trailing "/"; with the current home folder.
    static std::string normalizedPath(std::string_view text);

    bool operator==(const IgnoreSet&) const = default;

private:
    static bool matches(const IgnoreRule& rule, const IgnoreSubject& subject);

    std::vector<Entry> entries_;
};

}  // namespace kelto
