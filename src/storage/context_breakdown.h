#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/activity_segment.h"
#include "storage/timeline_segment.h"

namespace kelto {

// One context (a web address, a file, a title) within a group.
struct ContextItem {
    std::optional<ContextType> type;
    // The context's label.
    std::string value;
    // A window title seen with it, when that differs from the label.
    std::optional<std::string> title;
    double seconds = 0;

    // The type's text ("none" without one), ":", the label.
    std::string id() const;
    bool operator==(const ContextItem&) const = default;
};

// Contexts of one web site, project root or folder; no key for the ungrouped titles.
struct ContextGroup {
    std::optional<std::string> key;
    double seconds = 0;
    // Most seconds first.
    std::vector<ContextItem> items;

    std::string id() const { return key.value_or(""); }
    bool operator==(const ContextGroup&) const = default;
};

}  // namespace kelto

namespace kelto::ContextBreakdown {

// The label of a segment without context value or window title.
inline constexpr std::string_view kNoDetails = "No details";

// Groups the segments' positive durations by site, root or parent folder; groups and their
// items come most seconds first.
std::vector<ContextGroup> group(const std::vector<TimelineSegment>& segments);

// The path without its last component: "/a/b/" -> "/a", "/a" -> "/", "a" -> "".
std::string deletingLastPathComponent(std::string_view path);

}  // namespace kelto::ContextBreakdown
