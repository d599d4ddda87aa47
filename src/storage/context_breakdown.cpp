/*
 * Sums segment durations into context groups and items, with one builder or several over
 * consecutive parts of one read. add() picks a group key (domain, root or parent folder) and finds
 * or makes the group through groupIndex_. It finds or makes the item through items_, whose entries
 * are only positions and which compare by reading labels back from building_. takeMerged() lets
 * each later part look up its items among the earlier parts in parallel, then joins their buffers
 * and replays their items into the first builder.
 */
#include "storage/context_breakdown.h"

#include <algorithm>
#include <future>
#include <utility>

#include "core/text.h"

namespace kelto {

std::string ContextItem::id() const {
    return std::string(type ? toString(*type) : toString(ContextType::none)) + ":" + value;
}

}  // namespace kelto

namespace kelto::ContextBreakdown {
namespace {

// The group's key, borrowed from the segment or made into `spare`; none for the titles.
std::optional<std::string_view> groupKey(const SegmentView& segment, std::string_view label,
                                         std::string& spare) {
    // Segments without a context type, and title segments, go to the titles' group, which has no
    // key.
    if (!segment.contextType) return std::nullopt;
    switch (*segment.contextType) {
        case ContextType::url:
            return segment.contextDomain.value_or(label);
        case ContextType::file:
        case ContextType::folder:
            if (segment.contextRoot) return *segment.contextRoot;
            // A file or folder without a root groups under its parent: "/a/b/c.txt" gives "/a/b".
            // The string lives in the caller's `spare` so that the returned view stays valid.
            spare = deletingLastPathComponent(label);
            return spare;
        case ContextType::title:
        case ContextType::none:
            break;
    }
    return std::nullopt;
}

// The group index's key: "-" for the titles' group, "+" and the key for the others.
void probeOf(std::optional<std::string_view> key, std::string& out) {
    // The prefix keeps the titles' group apart from a group whose key is the empty string: "-"
    // versus "+".
    out.assign(1, key ? '+' : '-');
    if (key) out.append(*key);
}

void sortBySeconds(auto& values) {
    std::stable_sort(values.begin(), values.end(),
                     [](const auto& a, const auto& b) { return a.seconds > b.seconds; });
}

}  // namespace

std::string deletingLastPathComponent(std::string_view path) {
    auto trimmed = [](std::string_view s) {
        while (s.size() > 1 && s.back() == '/') s.remove_suffix(1);
        return s;
    };
    std::string_view p = trimmed(path);
    const auto slash = p.rfind('/');
    if (slash == std::string_view::npos) return "";
    if (slash == 0) return "/";
    return std::string(trimmed(p.substr(0, slash)));
}

std::size_t Builder::ItemHash::operator()(const ItemKey& key) const {
    // The ItemRef stored by add() carries exactly this value. A key and the ref it names must
    // therefore hash alike, which holds because both come from group, type and label.
    return std::hash<std::string_view>{}(key.label) ^
           (key.group * 0x9E3779B97F4A7C15ULL + static_cast<std::size_t>(key.type));
}

Builder::ItemKey Builder::ItemEqual::key(ItemRef ref) const {
    // Reads the stored item back through the pointer to building_, which is why a builder cannot
    // be copied.
    const CompactBreakdown::Item& item = breakdown->groups_[ref.group].items[ref.item];
    // An item's id does not tell a missing type from "none".
    return {ref.group, item.type.value_or(ContextType::none), breakdown->text(item.label)};
}

bool Builder::ItemEqual::operator()(const ItemKey& a, ItemRef b) const {
    const ItemKey k = key(b);
    return a.group == k.group && a.type == k.type && a.label == k.label;
}

std::size_t Builder::groupOf(std::optional<std::string_view> key) {
    probeOf(key, probe_);
    auto& groups = building_.groups_;
    // try_emplace inserts only for a new probe and gives it the next group position; probe_ is
    // reused so that a lookup allocates no new string.
    auto [group, isNew] = groupIndex_.try_emplace(probe_, groups.size());
    if (isNew) {
        CompactBreakdown::Group& g = groups.emplace_back();
        if (key) {
            g.key = std::string(*key);
            g.matchKey = text::matchKey(*key);
        }
    }
    return group->second;
}

std::optional<std::size_t> Builder::findGroup(std::optional<std::string_view> key) const {
    // This uses a local probe, not probe_, because takeMerged's threads may call this on the same
    // earlier builder at once.
    std::string probe;
    probeOf(key, probe);
    const auto found = groupIndex_.find(probe);
    if (found == groupIndex_.end()) return std::nullopt;
    return found->second;
}

void Builder::add(const SegmentView& segment) {
    const double duration = segment.duration();
    // Zero, negative and NaN durations are skipped, since !(d > 0) also holds for NaN.
    if (!(duration > 0)) return;
    const std::string_view label = segment.contextValue  ? *segment.contextValue
                                   : segment.windowTitle ? *segment.windowTitle
                                                         : kNoDetails;
    std::string spare;
    const std::size_t group = groupOf(groupKey(segment, label, spare));
    CompactBreakdown::Group& g = building_.groups_[group];

    // A missing type is keyed as none, so untyped and none-typed segments with the same label
    // share one item, which keeps the type first seen.
    const ItemKey itemKey{group, segment.contextType.value_or(ContextType::none), label};
    auto found = items_.find(itemKey);
    if (found == items_.end()) {
        CompactBreakdown::Item& item = g.items.emplace_back();
        item.type = segment.contextType;
        item.label = building_.append(label);
        item.labelKey = building_.appendKey(item.label);
        // The item is appended first so that its position is known. The stored hash comes from the
        // caller's key, whose label equals the copy now in the buffer.
        found = items_
                    .insert({static_cast<std::uint32_t>(group),
                             static_cast<std::uint32_t>(g.items.size() - 1), ItemHash{}(itemKey)})
                    .first;
    }
    CompactBreakdown::Item& i = g.items[found->item];
    // A title equal to the label is never stored, and the buffer grows only when the title
    // changes. Titles A, A, B append A once and then B, and B is kept.
    if (segment.windowTitle && *segment.windowTitle != label &&
        (!i.title || building_.text(*i.title) != *segment.windowTitle)) {
        i.title = building_.append(*segment.windowTitle);
        i.titleKey = building_.appendKey(*i.title);
    }
    i.seconds += duration;
    g.seconds += duration;
}

Builder::FirstSeen Builder::firstSeen(const std::vector<Builder*>& earlier) const {
    FirstSeen out;
    for (const CompactBreakdown::Group& g : building_.groups_) {
        auto& seen = out.emplace_back(g.items.size());
        // Earlier builders are tried in order and a filled slot is never overwritten, so each item
        // maps to the first part that had it.
        for (std::size_t b = 0; b < earlier.size(); ++b) {
            const auto group = earlier[b]->findGroup(g.key);
            if (!group) continue;
            for (std::size_t i = 0; i < g.items.size(); ++i) {
                if (seen[i]) continue;
                const CompactBreakdown::Item& item = g.items[i];
                // The key pairs the earlier builder's group position with this builder's label
                // text; the earlier set hashes it the same way.
                const ItemKey key{*group, item.type.value_or(ContextType::none), building_.text(item.label)};
                const auto found = earlier[b]->items_.find(key);
                if (found != earlier[b]->items_.end()) seen[i] = Seen{b, Place{found->group, found->item}};
            }
        }
    }
    return out;
}

CompactBreakdown Builder::takeMerged(const std::vector<Builder*>& parts) {
    if (parts.empty()) return {};
    // Each later part finds its items among the earlier ones on a thread of its own; the
    // builders are only read meanwhile.
    std::vector<std::future<FirstSeen>> looking;
    for (std::size_t p = 1; p < parts.size(); ++p) {
        looking.push_back(std::async(std::launch::async, [&parts, p] {
            return parts[p]->firstSeen({parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(p)});
        }));
    }
    std::vector<FirstSeen> seen(parts.size());
    // get() waits for each thread and rethrows its exception; all results are in before the first
    // builder is changed.
    for (std::size_t p = 1; p < parts.size(); ++p) seen[p] = looking[p - 1].get();

    // Then their items join the first builder's in order: new ones appended, the others added
    // to where they were first seen, which is also where a later title wins.
    Builder& first = *parts.front();
    CompactBreakdown& out = first.building_;
    // Where each part's items went in the first builder, by group and item.
    std::vector<std::vector<std::vector<Place>>> placed(parts.size());
    // A later part's spans shift by where its buffer was joined. A label at offset 5 in a part
    // joined at 1000 lands at 1005.
    const auto moved = [](CompactBreakdown::Span span, std::uint32_t base) {
        return CompactBreakdown::Span{span.offset + base, span.size};
    };
    for (std::size_t p = 1; p < parts.size(); ++p) {
        CompactBreakdown& in = parts[p]->building_;
        const std::uint32_t textBase = out.text_.join(std::move(in.text_));
        const std::uint32_t keyBase = out.keys_.join(std::move(in.keys_));
        placed[p].resize(in.groups_.size());
        for (std::size_t g = 0; g < in.groups_.size(); ++g) {
            const CompactBreakdown::Group& from = in.groups_[g];
            // The first builder gains any group it lacks, in the order met, as a single builder
            // given all segments would have.
            const auto group = static_cast<std::uint32_t>(first.groupOf(from.key));
            CompactBreakdown::Group& to = out.groups_[group];
            to.seconds += from.seconds;
            placed[p][g].resize(from.items.size());
            for (std::size_t i = 0; i < from.items.size(); ++i) {
                CompactBreakdown::Item item = from.items[i];
                item.label = moved(item.label, textBase);
                item.labelKey = moved(item.labelKey, keyBase);
                if (item.title) {
                    item.title = moved(*item.title, textBase);
                    item.titleKey = moved(*item.titleKey, keyBase);
                }
                const auto& earlier = seen[p][g][i];
                if (!earlier) {
                    placed[p][g][i] = {group, static_cast<std::uint32_t>(to.items.size())};
                    to.items.push_back(item);
                    continue;
                }
                // An item first seen in a later part is looked up in `placed`, which is already
                // filled because parts merge in order.
                const Place at = earlier->builder == 0
                                     ? earlier->place
                                     : placed[earlier->builder][earlier->place.group][earlier->place.item];
                placed[p][g][i] = at;
                CompactBreakdown::Item& kept = out.groups_[at.group].items[at.item];
                kept.seconds += item.seconds;
                // A later title replaces the kept one, as later segments would in add(); an item
                // without a title leaves the kept one alone.
                if (item.title) {
                    kept.title = item.title;
                    kept.titleKey = item.titleKey;
                }
            }
        }
    }
    return first.finish();
}

CompactBreakdown Builder::finish() {
    // The indexes hold positions that the sorts below reorder, so they are cleared first and the
    // builder starts over empty.
    items_.clear();
    groupIndex_.clear();
    CompactBreakdown out = std::exchange(building_, {});
    for (auto& g : out.groups_) sortBySeconds(g.items);
    sortBySeconds(out.groups_);
    return out;
}

std::vector<ContextGroup> Builder::take() { return finish().filtered(""); }

CompactBreakdown Builder::takeCompact() { return finish(); }

std::vector<ContextGroup> group(const std::vector<TimelineSegment>& segments) {
    Builder builder;
    for (const auto& segment : segments) builder.add(SegmentView::of(segment));
    return builder.take();
}

}  // namespace kelto::ContextBreakdown
