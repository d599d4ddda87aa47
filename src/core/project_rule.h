/*
 * Declares ProjectRule, a synchronised record that ties a rule to a project through projectID and
 * carries a priority, an enabled flag and a match mode. Its fields are listed once for
 * record_coding: five of its own, then the four from syncFields. EnumTexts gives RuleMatchMode the
 * texts "all" and "any", in the order of its cases. A new rule starts enabled, matching all, with
 * priority zero.
 */
#pragma once

#include <string>
#include <tuple>

#include "core/date.h"
#include "core/record_coding.h"

namespace kelto {

enum class RuleMatchMode { all, any };

template <>
struct EnumTexts<RuleMatchMode> {
    static constexpr std::array<std::string_view, 2> values{"all", "any"};
};

// An automatic-assignment rule of a project; lower priority is tried first.
struct ProjectRule {
    static constexpr std::string_view syncTableName = "project_rule";

    std::string id;
    std::string projectID;
    double priority = 0;
    bool enabled = true;
    RuleMatchMode matchMode = RuleMatchMode::all;
    std::string deviceID;
    Date createdAt;
    std::string updatedHLC;
    bool deleted = false;

    static constexpr auto fields() {
        using S = ProjectRule;
        return std::tuple_cat(
            std::tuple{coding::field("id", &S::id), coding::field("projectId", &S::projectID),
                       coding::field("priority", &S::priority),
                       coding::field("enabled", &S::enabled),
                       coding::field("matchMode", &S::matchMode)},
            coding::syncFields<S>());
    }

    void eraseContent() {}
    bool operator==(const ProjectRule&) const = default;
};

}  // namespace kelto
