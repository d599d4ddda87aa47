#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/activity_segment.h"
#include "core/rule_condition.h"

namespace kelto {

// What a project rule looks at.
struct RuleSubject {
    std::optional<std::string> appID{};
    std::optional<ContextType> contextType{};
    std::optional<std::string> contextValue{};
    std::optional<std::string> contextDomain{};
    std::optional<std::string> contextRoot{};
    std::optional<std::string> windowTitle{};
    // Only meeting attribution sets it.
    std::optional<std::string> calendarEventTitle{};

    // The subject of a recorded segment (no calendar event title).
    static RuleSubject from(const ActivitySegment& segment);

    // The subject's candidate values for a field, in the order they are tried (zero to two).
    // They point into the subject, so there is no overload for temporaries.
    std::vector<std::string_view> values(RuleField field) const&;
    std::vector<std::string_view> values(RuleField field) const&& = delete;

    bool operator==(const RuleSubject&) const = default;
};

}  // namespace kelto
