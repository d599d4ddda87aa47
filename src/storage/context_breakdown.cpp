#include "storage/context_breakdown.h"

#include <algorithm>
#include <map>

namespace kelto {

std::string ContextItem::id() const {
    return std::string(type ? toString(*type) : toString(ContextType::none)) + ":" + value;
}

}  // namespace kelto

namespace kelto::ContextBreakdown {
namespace {

struct Accumulator {
    double seconds = 0;
    // Items in the order first seen, found by id.
    std::vector<ContextItem> items;
    std::map<std::string, std::size_t> index;
};

std::optional<std::string> groupKey(const TimelineSegment& segment, const std::string& label) {
    if (!segment.contextType) return std::nullopt;
    switch (*segment.contextType) {
        case ContextType::url:
            return segment.contextDomain.value_or(label);
        case ContextType::file:
        case ContextType::folder:
            return segment.contextRoot ? *segment.contextRoot : deletingLastPathComponent(label);
        case ContextType::title:
        case ContextType::none:
            break;
    }
    return std::nullopt;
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

std::vector<ContextGroup> group(const std::vector<TimelineSegment>& segments) {
    std::vector<std::optional<std::string>> keys;  // in the order first seen
    std::map<std::optional<std::string>, Accumulator> groups;
    for (const auto& segment : segments) {
        const double duration = segment.duration();
        if (!(duration > 0)) continue;
        const std::string label = segment.contextValue  ? *segment.contextValue
                                  : segment.windowTitle ? *segment.windowTitle
                                                        : std::string(kNoDetails);
        auto key = groupKey(segment, label);
        auto [it, isNew] = groups.try_emplace(key);
        if (isNew) keys.push_back(key);
        Accumulator& acc = it->second;

        ContextItem probe{
            .type = segment.contextType, .value = label, .title = std::nullopt, .seconds = 0};
        auto [slot, newItem] = acc.index.try_emplace(probe.id(), acc.items.size());
        if (newItem) acc.items.push_back(std::move(probe));
        ContextItem& item = acc.items[slot->second];
        if (segment.windowTitle && *segment.windowTitle != label) item.title = segment.windowTitle;
        item.seconds += duration;
        acc.seconds += duration;
    }

    std::vector<ContextGroup> out;
    out.reserve(keys.size());
    for (auto& key : keys) {
        Accumulator& acc = groups[key];
        std::stable_sort(acc.items.begin(), acc.items.end(),
                         [](const auto& a, const auto& b) { return a.seconds > b.seconds; });
        out.push_back(ContextGroup{key, acc.seconds, std::move(acc.items)});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.seconds > b.seconds; });
    return out;
}

}  // namespace kelto::ContextBreakdown
