#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/activity_segment.h"
#include "storage/text_pieces.h"

namespace kelto {

struct ContextItem;
struct ContextGroup;
namespace ContextBreakdown {
class Builder;
}

// Contexts grouped by site, root or folder with their texts in one shared buffer: a year of a
// browser is tens of thousands of items, of which a screen shows a few dozen. Items are made
// whole only where they are shown; each text's match key is kept beside it, so filtering
// folds only the typed text.
class CompactBreakdown {
public:
    // A text within the buffer.
    using Span = TextPieces::Span;
    struct Item {
        std::optional<ContextType> type;
        Span label;
        // A window title seen with it, when that differs from the label.
        std::optional<Span> title;
        // Within the match keys.
        Span labelKey;
        std::optional<Span> titleKey;
        double seconds = 0;
        bool operator==(const Item&) const = default;
    };
    struct Group {
        std::optional<std::string> key;
        std::string matchKey;
        double seconds = 0;
        // Most seconds first.
        std::vector<Item> items;
        bool operator==(const Group&) const = default;
    };

    CompactBreakdown() = default;
    // Groups in the order given, their items too.
    static CompactBreakdown of(const std::vector<ContextGroup>& groups);

    const std::vector<Group>& groups() const { return groups_; }
    std::string_view text(Span span) const { return text_.text(span); }
    // A match key of a label or title.
    std::string_view key(Span span) const { return keys_.text(span); }
    ContextItem item(const Item& item) const;

    // Groups whose key contains the text keep all items; other groups keep the items whose label
    // or title contains it (their seconds unchanged) or go; everything for an empty text. Case
    // and composition are ignored. Each group keeps at most its first `itemLimit` items of those.
    std::vector<ContextGroup> filtered(
        std::string_view search,
        std::size_t itemLimit = std::numeric_limits<std::size_t>::max()) const;

    // Equal when made alike from the same contents.
    bool operator==(const CompactBreakdown&) const = default;

private:
    friend class ContextBreakdown::Builder;

    Span append(std::string_view text);
    // The match key of a text in the buffer, kept beside the others.
    Span appendKey(Span text);
    // Keeps the match keys of the keys, labels and titles.
    void addMatchKeys();

    TextPieces text_;
    // The labels' and titles' match keys.
    TextPieces keys_;
    std::vector<Group> groups_;
};

}  // namespace kelto
