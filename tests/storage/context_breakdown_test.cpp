/*
 * Tests the grouping of timeline segments into context groups: by site domain, by a given root or
 * parent folder, or into one group without a key. It also checks that builders fed consecutive
 * slices merge into what one builder makes, for each filter tested. Further cases cover path
 * trimming and the merge of the tracking engine's open activity into a day's per-app totals.
 * Segments are built by one helper that fixes the app and the start and derives the end from a
 * length in seconds.
 */
#include <gtest/gtest.h>

#include "printers.h"
#include "storage/app_usage.h"
#include "storage/context_breakdown.h"

namespace kelto {
namespace {

// The segment starts at second 1000 and ends `seconds` later. A zero or negative length makes it
// empty or backwards.
TimelineSegment row(std::optional<ContextType> type, std::optional<std::string> value,
                    std::optional<std::string> title, double seconds,
                    std::optional<std::string> domain = {}, std::optional<std::string> root = {}) {
    TimelineSegment s;
    s.id = "id";
    s.appID = "com.a";
    s.appName = "A";
    s.startedAt = dateFromSecondsSince1970(1000);
    s.endedAt = dateFromSecondsSince1970(1000 + seconds);
    s.contextType = type;
    s.contextValue = std::move(value);
    s.contextDomain = std::move(domain);
    s.contextRoot = std::move(root);
    s.windowTitle = std::move(title);
    return s;
}

TEST(ContextBreakdown, GroupsBySiteRootOrParentFolder) {
    // Groups in this case come in descending order of total seconds. The zero and negative-length
    // rows add nothing.
    auto groups = ContextBreakdown::group({
        row(ContextType::url, "https://a.com/1", "One", 10, "a.com"),
        row(ContextType::url, "https://a.com/2", "Two", 20, "a.com"),
        row(ContextType::url, "https://a.com/1", "One again", 5, "a.com"),
        row(ContextType::url, "about:blank", std::nullopt, 1),
        row(ContextType::file, "~/src/app/main.cpp", std::nullopt, 7),
        row(ContextType::file, "~/src/app/x.cpp", "x.cpp - Editor", 3, std::nullopt, "~/src"),
        row(ContextType::folder, "~/src/app/", std::nullopt, 2),
        row(ContextType::file, std::nullopt, std::nullopt, 4),
        row(ContextType::title, "Inbox", "Inbox", 40),
        row(std::nullopt, std::nullopt, std::nullopt, 6),
        row(ContextType::none, std::nullopt, "Some window", 1),
        row(ContextType::title, "Skipped", std::nullopt, 0),
        row(ContextType::title, "Backwards", std::nullopt, -5),
    });

    std::vector<std::pair<std::optional<std::string>, double>> keys;
    for (const auto& g : groups) keys.emplace_back(g.key, g.seconds);
    // a.com is 10+20+5 = 35. The loose group is Inbox 40 + a missing type 6 + "none" 1 = 47.
    // "~/src/app" takes main.cpp's 7 from its parent folder. "~/src" takes x.cpp's given root 3
    // plus the folder "~/src/app/" trimmed to its parent 2. The untyped-value file gives "" 4, and
    // about:blank, which has no domain, keys by its value.
    EXPECT_EQ(keys, (std::vector<std::pair<std::optional<std::string>, double>>{
                        {std::nullopt, 47},
                        {"a.com", 35},
                        {"~/src/app", 7},
                        {"~/src", 5},
                        {"", 4},
                        {"about:blank", 1},
                    }));

    const ContextGroup& site = groups[1];
    ASSERT_EQ(site.items.size(), 2u);
    // Items are ordered by seconds: /2 with 20 comes before /1 with 10+5 = 15.
    EXPECT_EQ(site.items[0].id(), "url:https://a.com/2");
    EXPECT_EQ(site.items[1].value, "https://a.com/1");
    EXPECT_EQ(site.items[1].seconds, 15);
    EXPECT_EQ(site.items[1].title, "One again");  // the later title wins

    const ContextGroup& loose = groups[0];
    ASSERT_EQ(loose.items.size(), 3u);
    EXPECT_EQ(loose.items[0].id(), "title:Inbox");
    EXPECT_EQ(loose.items[0].title, std::nullopt);  // same as the label
    // A segment without a type is shown as "none" with the label "No details", and its type stays
    // empty.
    EXPECT_EQ(loose.items[1].id(), "none:No details");
    EXPECT_EQ(loose.items[1].type, std::nullopt);
    EXPECT_EQ(loose.items[2].id(), "none:Some window");
    EXPECT_EQ(loose.items[2].title, std::nullopt);
}

TEST(ContextBreakdown, OnlyZeroLengthSegmentsGiveNoGroups) {
    EXPECT_TRUE(ContextBreakdown::group({row(ContextType::title, "a", std::nullopt, 0)}).empty());
    EXPECT_TRUE(ContextBreakdown::group({}).empty());
}

TEST(ContextBreakdown, BuildersOfConsecutivePartsMergeIntoWhatOneBuilderMakes) {
    // Keys seen in several parts, a title changed in a later part and one not repeated there,
    // a missing type first and "none" later, a group first seen late, zero lengths.
    const std::vector<TimelineSegment> segments = {
        row(ContextType::url, "https://a.com/1", "One", 10, "a.com"),
        row(std::nullopt, std::nullopt, "Loose", 3),
        row(ContextType::url, "https://a.com/2", "Two", 20, "a.com"),
        row(ContextType::file, "~/src/x.cpp", std::nullopt, 7),
        row(ContextType::url, "https://a.com/1", "One again", 5, "a.com"),
        row(ContextType::title, "Inbox", "Inbox", 0),
        row(ContextType::none, std::nullopt, "Loose", 4),
        row(ContextType::url, "https://b.org/", "Bee", 12, "b.org"),
        row(ContextType::url, "https://a.com/2", std::nullopt, 30, "a.com"),
        row(ContextType::file, "~/src/y.cpp", "y.cpp - Editor", 7),
        row(ContextType::url, "https://a.com/1", "One", 1, "a.com"),
    };
    ContextBreakdown::Builder whole;
    for (const auto& s : segments) whole.add(SegmentView::of(s));
    const CompactBreakdown expected = whole.takeCompact();
    const char* searches[] = {"", "one", "EDITOR", "b.org", "loose"};

    // Tries every pair of cut points over the 11 segments, so every split into three consecutive
    // parts, some of them empty, is checked.
    for (std::size_t first = 0; first <= segments.size(); ++first) {
        for (std::size_t second = first; second <= segments.size(); ++second) {
            SCOPED_TRACE(std::to_string(first) + ", " + std::to_string(second));
            ContextBreakdown::Builder parts[3];
            for (std::size_t i = 0; i < segments.size(); ++i) {
                parts[i < first ? 0 : i < second ? 1 : 2].add(SegmentView::of(segments[i]));
            }
            const CompactBreakdown merged =
                ContextBreakdown::Builder::takeMerged({&parts[0], &parts[1], &parts[2]});
            for (const char* search : searches) {
                // Each search, including the empty one, must give the same result from the merged
                // builders as from the single builder.
                EXPECT_EQ(merged.filtered(search), expected.filtered(search)) << search;
            }
            EXPECT_TRUE(parts[0].take().empty());
        }
    }
}

TEST(ContextBreakdown, DeletingTheLastPathComponent) {
    // A trailing slash is dropped before the last component, so "/a/b/" gives "/a". A path without
    // a slash gives "". Repeated slashes collapse, so "a//b" gives "a".
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b/c", "/a/b"}, {"/a/b/", "/a"}, {"/a", "/"},      {"/", "/"},
        {"a", ""},          {"a/b", "a"},    {"~/x/y", "~/x"}, {"~", ""},
        {"", ""},           {"a//b", "a"},   {"//", "/"},      {"No details", ""}};
    for (auto [path, parent] : cases) {
        EXPECT_EQ(ContextBreakdown::deletingLastPathComponent(path), parent) << path;
    }
}

// The fields of the tracking engine's open activity that the merge reads.
struct Open {
    std::string appID;
    std::string appName;
    Date startedAt;
};

TEST(AppUsage, AddingTheOpenActivity) {
    const auto at = dateFromSecondsSince1970;
    const DateInterval day{at(1000), at(2000)};
    const std::vector<AppUsage> list{{"com.a", "A", 300}, {"com.b", "B", 200}, {"com.c", "C", 200}};
    struct Case {
        const char* name;
        std::optional<Open> open;
        Date now;
        std::vector<AppUsage> expected;
    };
    // The open activity's time is clipped to the interval and to now, then added to its app. The
    // list is re-sorted by seconds; ties keep their order and a new app goes last.
    const Case cases[] = {
        {"none", std::nullopt, at(1500), list},
        {"started before the interval counts from its start",
         Open{.appID = "com.c", .appName = "C", .startedAt = at(500)},
         at(1150),
         {{"com.c", "C", 350}, {"com.a", "A", 300}, {"com.b", "B", 200}}},
        {"now before the interval start",
         Open{.appID = "com.c", .appName = "C", .startedAt = at(500)}, at(900), list},
        {"now past the interval end counts to its end",
         Open{.appID = "com.b", .appName = "B", .startedAt = at(1950)},
         at(5000),
         {{"com.a", "A", 300}, {"com.b", "B", 250}, {"com.c", "C", 200}}},
        {"a new app is appended with its name",
         Open{.appID = "com.new", .appName = "New", .startedAt = at(1800)},
         at(2000),
         {{"com.a", "A", 300}, {"com.b", "B", 200}, {"com.c", "C", 200}, {"com.new", "New", 200}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(adding(list, c.open, day, c.now), c.expected) << c.name;
    }
    // 300 + 200 + 200 for the three apps; an empty list gives 0.
    EXPECT_EQ(totalSeconds(list), 700);
    EXPECT_EQ(totalSeconds({}), 0);
}

}  // namespace
}  // namespace kelto
