#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/activity_segment.h"
#include "core/date.h"
#include "storage/timeline_segment.h"

namespace kelto {

// A timeline segment whose texts are borrowed: from a statement's current row while a reader
// streams the rows (valid until the next row), or from a TimelineSegment. Summing a year of
// segments through views copies only the few texts that are kept.
struct SegmentView {
    std::string_view id;
    std::string_view appID;
    std::string_view appName;
    Date startedAt;
    Date endedAt;
    std::optional<ContextType> contextType;
    std::optional<std::string_view> contextValue;
    std::optional<std::string_view> contextDomain;
    std::optional<std::string_view> contextRoot;
    std::optional<std::string_view> windowTitle;
    std::optional<std::string_view> projectID;
    std::int64_t row = 0;

    double duration() const { return secondsBetween(startedAt, endedAt); }

    static SegmentView of(const TimelineSegment& segment) {
        return {segment.id,           segment.appID,         segment.appName,
                segment.startedAt,    segment.endedAt,       segment.contextType,
                segment.contextValue, segment.contextDomain, segment.contextRoot,
                segment.windowTitle,  segment.projectID,     segment.row};
    }

    TimelineSegment copy() const {
        const auto owned = [](std::optional<std::string_view> text) {
            return text ? std::optional<std::string>(*text) : std::nullopt;
        };
        return {std::string(id),       std::string(appID),   std::string(appName),
                startedAt,             endedAt,              contextType,
                owned(contextValue),   owned(contextDomain), owned(contextRoot),
                owned(windowTitle),    owned(projectID),     row};
    }
};

}  // namespace kelto
