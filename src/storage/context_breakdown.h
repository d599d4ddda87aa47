#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/activity_segment.h"
#include "storage/compact_breakdown.h"
#include "storage/segment_view.h"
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

// Groups segments' positive durations by site, root or parent folder, one segment at a time,
// so a reader can sum rows as they come without keeping them. Segments are added by start: an
// item keeps the type first seen and the last title that differs from its label; ties keep
// the order first seen. Each new text's match key is made as it comes, so the builders of a
// read in parts make theirs side by side.
class Builder {
public:
    Builder() = default;
    // The index refers back to the builder's groups.
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    void add(const SegmentView& segment);
    // What the builders of consecutive parts of one read summed, taken compact: the same as
    // one builder given every part's segments in order. The first builder is empty afterwards,
    // the others are spent (only to be destroyed).
    static CompactBreakdown takeMerged(const std::vector<Builder*>& parts);
    // Groups and their items most seconds first; the builder is empty afterwards.
    std::vector<ContextGroup> take();
    // The same kept compact, with match keys for filtering.
    CompactBreakdown takeCompact();

private:
    // An item by its group's and its own position, found by its group, type and label without
    // a copy of either: a year of a browser is tens of thousands of items.
    struct ItemRef {
        std::uint32_t group = 0;
        std::uint32_t item = 0;
        // Kept: walking a bucket asks for the hash of every item in it.
        std::size_t hash = 0;
    };
    struct ItemKey {
        std::size_t group = 0;
        ContextType type = ContextType::none;
        std::string_view label;
    };
    struct ItemHash {
        using is_transparent = void;
        std::size_t operator()(const ItemKey& key) const;
        std::size_t operator()(ItemRef ref) const { return ref.hash; }
    };
    struct ItemEqual {
        using is_transparent = void;
        const CompactBreakdown* breakdown;
        ItemKey key(ItemRef ref) const;
        bool operator()(const ItemKey& a, ItemRef b) const;
        bool operator()(ItemRef a, const ItemKey& b) const { return (*this)(b, a); }
        bool operator()(ItemRef a, ItemRef b) const { return a.group == b.group && a.item == b.item; }
    };

    // An item of this builder: its group's and its own position.
    struct Place {
        std::uint32_t group = 0;
        std::uint32_t item = 0;
    };
    // The group of the key (none: the titles'), made when new; its position.
    std::size_t groupOf(std::optional<std::string_view> key);
    // The group of the key, if made.
    std::optional<std::size_t> findGroup(std::optional<std::string_view> key) const;
    // An item of one of several builders: which one, and its place there.
    struct Seen {
        std::size_t builder = 0;
        Place place;
    };
    // Per group and item of this builder: where the item is first seen among `earlier` (in
    // order), none where it is first seen here.
    using FirstSeen = std::vector<std::vector<std::optional<Seen>>>;
    FirstSeen firstSeen(const std::vector<Builder*>& earlier) const;
    CompactBreakdown finish();

    // Groups in the order first seen.
    CompactBreakdown building_;
    // "-" for the titles' group, "+" and the key for the others.
    std::unordered_map<std::string, std::size_t> groupIndex_;
    std::unordered_set<ItemRef, ItemHash, ItemEqual> items_{0, ItemHash{}, ItemEqual{&building_}};
    std::string probe_;
};

// The same of whole segments.
std::vector<ContextGroup> group(const std::vector<TimelineSegment>& segments);

// The path without its last component: "/a/b/" -> "/a", "/a" -> "/", "a" -> "".
std::string deletingLastPathComponent(std::string_view path);

}  // namespace kelto::ContextBreakdown
