#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "core/date.h"
#include "core/record_coding.h"

namespace kelto {

// What a segment's context value holds.
enum class ContextType { url, file, folder, title, none };

template <>
struct EnumTexts<ContextType> {
    static constexpr std::array<std::string_view, 5> values{"url", "file", "folder", "title",
                                                            "none"};
};

// One stretch of foreground use of one app.
struct ActivitySegment {
    static constexpr std::string_view syncTableName = "activity_segment";

    std::string id;
    std::string appID;
    Date startedAt;
    Date endedAt;
    std::int64_t tzOffset = 0;
    std::optional<ContextType> contextType;
    std::optional<std::string> contextValue;
    std::optional<std::string> contextDomain;
    std::optional<std::string> contextRoot;
    std::optional<std::string> windowTitle;
    std::optional<std::string> manualProjectID;
    std::optional<std::string> manualHLC;
    std::optional<std::string> projectID;
    std::optional<std::string> ruleID;
    std::string deviceID;
    Date createdAt;
    std::string updatedHLC;
    bool deleted = false;
    // Stored values this version read but does not know (another version's context type).
    coding::KeptValues kept{};

    static constexpr auto fields() {
        using S = ActivitySegment;
        return std::tuple_cat(
            std::tuple{
                coding::field("id", &S::id), coding::field("appId", &S::appID),
                coding::field("startedAt", &S::startedAt), coding::field("endedAt", &S::endedAt),
                coding::field("tzOffset", &S::tzOffset),
                coding::field("contextType", &S::contextType),
                coding::field("contextValue", &S::contextValue),
                coding::field("contextDomain", &S::contextDomain),
                coding::field("contextRoot", &S::contextRoot),
                coding::field("windowTitle", &S::windowTitle),
                coding::field("manualProjectId", &S::manualProjectID),
                coding::field("manualHlc", &S::manualHLC),
                coding::field("projectId", &S::projectID), coding::field("ruleId", &S::ruleID)},
            coding::syncFields<S>());
    }

    // End minus start in seconds; not clamped.
    double duration() const { return secondsBetween(startedAt, endedAt); }
    // The day of `startedAt` at the segment's own offset.
    std::string dayKey() const;
    // A tombstone keeps when and in which app, but not what was looked at (nor a context type
    // this version could not read).
    void eraseContent();

    bool operator==(const ActivitySegment&) const = default;
};

}  // namespace kelto
