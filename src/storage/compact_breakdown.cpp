/*
 * Builds the compact breakdown from whole groups and filters it back into whole groups. of()
 * copies every label and title into the shared text buffer, and addMatchKeys then folds each one
 * into the key buffer. filtered() folds only the search text and looks for it by substring in
 * those stored keys, rebuilding just the kept items as ContextItem.
 */
#include "storage/compact_breakdown.h"

#include <stdexcept>

#include "core/text.h"
#include "storage/context_breakdown.h"

namespace kelto {

CompactBreakdown CompactBreakdown::of(const std::vector<ContextGroup>& groups) {
    CompactBreakdown out;
    for (const auto& group : groups) {
        Group g{group.key, {}, group.seconds, {}};
        for (const auto& item : group.items) {
            // The title and both match keys start empty; addMatchKeys fills every labelKey and
            // titleKey once all groups are in.
            Item i{item.type, out.append(item.value), std::nullopt, {}, std::nullopt, item.seconds};
            if (item.title) i.title = out.append(*item.title);
            g.items.push_back(i);
        }
        out.groups_.push_back(std::move(g));
    }
    out.addMatchKeys();
    return out;
}

CompactBreakdown::Span CompactBreakdown::append(std::string_view text) { return text_.append(text); }

CompactBreakdown::Span CompactBreakdown::appendKey(Span span) {
    return keys_.appendWith([&](std::string& out) { text::appendMatchKey(out, text(span)); });
}

void CompactBreakdown::addMatchKeys() {
    // Folded text is mostly as long as the original: one growth instead of many.
    keys_.reserve(text_.size());
    for (auto& group : groups_) {
        // The titles' group has no key, so its matchKey stays empty and it keeps all its items
        // only for an empty search.
        if (group.key) group.matchKey = text::matchKey(*group.key);
        for (auto& item : group.items) {
            item.labelKey = appendKey(item.label);
            if (item.title) item.titleKey = appendKey(*item.title);
        }
    }
}

ContextItem CompactBreakdown::item(const Item& item) const {
    ContextItem out{item.type, std::string(text(item.label)), std::nullopt, item.seconds};
    if (item.title) out.title = std::string(text(*item.title));
    return out;
}

std::vector<ContextGroup> CompactBreakdown::filtered(std::string_view search,
                                                     std::size_t itemLimit) const {
    const std::string needle = search.empty() ? std::string() : text::matchKey(search);
    const auto contains = [&](std::string_view key) { return key.find(needle) != std::string_view::npos; };
    std::vector<ContextGroup> out;
    for (const auto& group : groups_) {
        const bool keepsAll = search.empty() || (group.key && contains(group.matchKey));
        ContextGroup kept{group.key, group.seconds, {}};
        for (const auto& i : group.items) {
            // The limit counts kept items, not items looked at. With a limit of 2, a group whose
            // first five items fail still keeps the sixth and seventh if they match.
            if (kept.items.size() == itemLimit) break;
            if (keepsAll || contains(key(i.labelKey)) || (i.titleKey && contains(key(*i.titleKey)))) {
                kept.items.push_back(item(i));
            }
        }
        // A group whose key matched stays even with no items, for instance when itemLimit is 0.
        if (keepsAll || !kept.items.empty()) out.push_back(std::move(kept));
    }
    return out;
}

}  // namespace kelto
