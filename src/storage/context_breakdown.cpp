#include "storage/context_breakdown.h"

#include <algorithm>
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
    if (!segment.contextType) return std::nullopt;
    switch (*segment.contextType) {
        case ContextType::url:
            return segment.contextDomain.value_or(label);
        case ContextType::file:
        case ContextType::folder:
            if (segment.contextRoot) return *segment.contextRoot;
            spare = deletingLastPathComponent(label);
            return spare;
        case ContextType::title:
        case ContextType::none:
            break;
    }
    return std::nullopt;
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
    return std::hash<std::string_view>{}(key.label) ^
           (key.group * 0x9E3779B97F4A7C15ULL + static_cast<std::size_t>(key.type));
}

Builder::ItemKey Builder::ItemEqual::key(ItemRef ref) const {
    const CompactBreakdown::Item& item = breakdown->groups_[ref.group].items[ref.item];
    // An item's id does not tell a missing type from "none".
    return {ref.group, item.type.value_or(ContextType::none), breakdown->text(item.label)};
}

bool Builder::ItemEqual::operator()(const ItemKey& a, ItemRef b) const {
    const ItemKey k = key(b);
    return a.group == k.group && a.type == k.type && a.label == k.label;
}

std::size_t Builder::groupOf(std::optional<std::string_view> key) {
    probe_.assign(1, key ? '+' : '-');
    if (key) probe_.append(*key);
    auto& groups = building_.groups_;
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

void Builder::add(const SegmentView& segment) {
    const double duration = segment.duration();
    if (!(duration > 0)) return;
    const std::string_view label = segment.contextValue  ? *segment.contextValue
                                   : segment.windowTitle ? *segment.windowTitle
                                                         : kNoDetails;
    std::string spare;
    const std::size_t group = groupOf(groupKey(segment, label, spare));
    CompactBreakdown::Group& g = building_.groups_[group];

    const ItemKey itemKey{group, segment.contextType.value_or(ContextType::none), label};
    auto found = items_.find(itemKey);
    if (found == items_.end()) {
        CompactBreakdown::Item& item = g.items.emplace_back();
        item.type = segment.contextType;
        item.label = building_.append(label);
        item.labelKey = building_.appendKey(item.label);
        found = items_
                    .insert({static_cast<std::uint32_t>(group),
                             static_cast<std::uint32_t>(g.items.size() - 1), ItemHash{}(itemKey)})
                    .first;
    }
    CompactBreakdown::Item& i = g.items[found->item];
    if (segment.windowTitle && *segment.windowTitle != label &&
        (!i.title || building_.text(*i.title) != *segment.windowTitle)) {
        i.title = building_.append(*segment.windowTitle);
        i.titleKey = building_.appendKey(*i.title);
    }
    i.seconds += duration;
    g.seconds += duration;
}

void Builder::merge(Builder&& later) {
    CompactBreakdown& in = later.building_;
    // The later texts are joined whole; items point into them from there.
    const std::uint32_t textBase = building_.text_.join(std::move(in.text_));
    const std::uint32_t keyBase = building_.keys_.join(std::move(in.keys_));
    const auto moved = [](CompactBreakdown::Span span, std::uint32_t base) {
        return CompactBreakdown::Span{span.offset + base, span.size};
    };
    items_.reserve(items_.size() + later.items_.size());
    for (CompactBreakdown::Group& from : in.groups_) {
        const std::size_t group = groupOf(from.key);
        building_.groups_[group].seconds += from.seconds;
        building_.groups_[group].items.reserve(building_.groups_[group].items.size() + from.items.size());
        for (CompactBreakdown::Item item : from.items) {
            item.label = moved(item.label, textBase);
            item.labelKey = moved(item.labelKey, keyBase);
            if (item.title) {
                item.title = moved(*item.title, textBase);
                item.titleKey = moved(*item.titleKey, keyBase);
            }
            CompactBreakdown::Group& g = building_.groups_[group];
            const ItemKey itemKey{group, item.type.value_or(ContextType::none), building_.text(item.label)};
            const auto found = items_.find(itemKey);
            if (found == items_.end()) {
                g.items.push_back(item);
                items_.insert({static_cast<std::uint32_t>(group),
                               static_cast<std::uint32_t>(g.items.size() - 1), ItemHash{}(itemKey)});
                continue;
            }
            CompactBreakdown::Item& kept = g.items[found->item];
            kept.seconds += item.seconds;
            // The later title is the last one seen.
            if (item.title) {
                kept.title = item.title;
                kept.titleKey = item.titleKey;
            }
        }
    }
    later.items_.clear();
    later.groupIndex_.clear();
    later.building_ = {};
}

CompactBreakdown Builder::finish() {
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
