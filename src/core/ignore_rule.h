/*
 * Defines the three kinds of ignore rule with their stored texts, and the synchronised rule record
 * whose coded fields are its own members followed by coding::syncFields.
 */
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "core/date.h"
#include "core/record_coding.h"

namespace kelto {

enum class IgnoreKind { app, domain, path };

template <>
struct EnumTexts<IgnoreKind> {
    // Texts in the enum's order, one per kind.
    static constexpr std::array<std::string_view, 3> values{"app", "domain", "path"};
};

// One thing not to record, always or while an ignore schedule is in force.
struct IgnoreRule {
    static constexpr std::string_view syncTableName = "ignore_rule";

    std::string id;
    IgnoreKind kind = IgnoreKind::app;
    std::string value;
    // Coded as "scheduleId"; none means the rule applies at all times.
    std::optional<std::string> scheduleID;
    // None means every device; otherwise only the device with this id keeps the rule.
    std::optional<std::string> appliesToDevice;
    bool enabled = true;
    std::string deviceID;
    Date createdAt;
    std::string updatedHLC;
    bool deleted = false;

    static constexpr auto fields() {
        using S = IgnoreRule;
        return std::tuple_cat(
            std::tuple{coding::field("id", &S::id), coding::field("kind", &S::kind),
                       coding::field("value", &S::value),
                       coding::field("scheduleId", &S::scheduleID),
                       coding::field("appliesToDevice", &S::appliesToDevice),
                       coding::field("enabled", &S::enabled)},
            coding::syncFields<S>());
    }

    // Clears nothing: a rule keeps all its fields.
    void eraseContent() {}
    bool operator==(const IgnoreRule&) const = default;
};

}  // namespace kelto
