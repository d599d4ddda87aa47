/*
 * Tests IgnoreSet, which keeps the ignore rules in effect on one device and matches a subject
 * against them at a given time. A subject holds an app id, an optional domain and a list of paths.
 * The fixture pins HOME to /Users/dev, so paths may be written absolutely or with ~, and it reads
 * schedules in a Berlin calendar. Apps compare case-insensitively, domains by whole trailing
 * labels and paths by folder prefix. When several rules match, the first in input order wins.
 */
#include <gtest/gtest.h>

#include "core/ignore_set.h"
#include "support/scoped_environment.h"

namespace kelto {
namespace {

// Builds a rule from the fields the tests vary and leaves the rest at IgnoreRule's defaults.
IgnoreRule ignore(std::string id, IgnoreKind kind, std::string value,
                  std::optional<std::string> schedule = std::nullopt) {
    IgnoreRule r;
    r.id = std::move(id);
    r.kind = kind;
    r.value = std::move(value);
    r.scheduleID = std::move(schedule);
    return r;
}

class IgnoreSetTest : public ::testing::Test {
protected:
    // HOME stays /Users/dev while each test runs, so ~ in rules and subjects expands to the same
    // folder.
    testing::ScopedEnvironment home_{"HOME", "/Users/dev"};
    Calendar cal_{"Europe/Berlin"};
    // Noon on 2024-01-09 in Berlin, used where the time of day does not matter.
    Date now_ = cal_.date(2024, 1, 9, 12);
};

TEST_F(IgnoreSetTest, ConstructionKeepsWhatAppliesHere) {
    IgnoreRule disabled = ignore("disabled", IgnoreKind::app, "a");
    disabled.enabled = false;
    IgnoreRule deleted = ignore("deleted", IgnoreKind::app, "a");
    deleted.deleted = true;
    IgnoreRule elsewhere = ignore("elsewhere", IgnoreKind::app, "a");
    elsewhere.appliesToDevice = "other-device";
    IgnoreRule here = ignore("here", IgnoreKind::domain, "x.com");
    here.appliesToDevice = "this-device";
    WeeklySchedule evenings({WeeklySchedule::Window{3, 1080, 0}});
    IgnoreSet set({disabled, deleted, elsewhere, here,
                   ignore("scheduled", IgnoreKind::path, "~/Private", "evenings"),
                   ignore("unknownSchedule", IgnoreKind::app, "a", "missing")},
                  {{"evenings", evenings}}, "this-device");

    // Only here and scheduled survive. A disabled rule, a deleted one, one limited to another
    // device and one whose schedule id has no schedule are all dropped.
    ASSERT_EQ(set.entries().size(), 2u);
    // Entries keep input order, and a rule without a schedule id carries no schedule.
    EXPECT_EQ(set.entries()[0], (IgnoreSet::Entry{here, std::nullopt}));
    EXPECT_EQ(set.entries()[1].schedule, evenings);
    EXPECT_FALSE(set.hasRules(IgnoreKind::app));
    EXPECT_TRUE(set.hasRules(IgnoreKind::domain));
    EXPECT_TRUE(set.hasRules(IgnoreKind::path));
    // The empty set has no rules of any kind and matches nothing.
    for (IgnoreKind kind : allCases<IgnoreKind>()) EXPECT_FALSE(IgnoreSet::empty().hasRules(kind));
    // The subject is built as app id, domain and path list.
    EXPECT_EQ(IgnoreSet::empty().match({"a", "x.com", {"/"}}, now_, cal_), std::nullopt);
}

struct MatchCase {
    const char* name;
    IgnoreKind kind;
    const char* value;
    IgnoreSubject subject;
    bool expected;
};

TEST_F(IgnoreSetTest, MatchingByKind) {
    using K = IgnoreKind;
    // A domain rule's value is normalised first, so a full address with scheme, www, port and
    // query still matches x.com. A subject matches the same domain or one ending in a dot plus it.
    // Paths compare without case after ~ expansion, so / covers paths outside home but not those
    // inside it.
    const MatchCase cases[] = {
        {"app ignores case", K::app, " COM.Apple.Mail ", {"com.apple.mail"}, true},
        {"app is no prefix", K::app, "com.apple", {"com.apple.mail"}, false},
        {"blank app", K::app, "  ", {"  "}, false},
        {"domain from a full address",
         K::domain,
         "HTTP://WWW.X.COM:8080/a?b#c",
         {"a", "x.com"},
         true},
        {"subdomain", K::domain, "HTTP://WWW.X.COM:8080/a?b#c", {"a", "Mail.X.com"}, true},
        {"same letters, no dot", K::domain, "x.com", {"a", "notx.com"}, false},
        {"further label", K::domain, "x.com", {"a", "x.com.evil.net"}, false},
        {"no domain", K::domain, "x.com", {"a"}, false},
        {"blank domain", K::domain, "  ", {"a", "x.com"}, false},
        {"scheme only", K::domain, "http://", {"a", "trailing.dot."}, false},
        {"folder, other case", K::path, "/Users/dev/CODE/", {"a", {}, {"/Users/dev/Code"}}, true},
        {"below, home form", K::path, "/Users/dev/code/", {"a", {}, {"~/Code/app/x.txt"}}, true},
        {"below, absolute", K::path, "~/code", {"a", {}, {"/Users/dev/Code/app"}}, true},
        {"any of the paths", K::path, "~/code", {"a", {}, {"/tmp/x", "~/Code/app"}}, true},
        {"sibling prefix", K::path, "~/Code", {"a", {}, {"~/Codebase/x"}}, false},
        {"no paths", K::path, "~/Code", {"a", "x.com"}, false},
        {"root covers outside home", K::path, "/", {"a", {}, {"/opt/tools"}}, true},
        {"root not inside home", K::path, "/", {"a", {}, {"/Users/dev/Code"}}, false},
        {"tilde covers home", K::path, "~", {"a", {}, {"/Users/dev/Code"}}, true},
        {"tilde not outside", K::path, "~", {"a", {}, {"/Users/devx"}}, false},
        {"blank path", K::path, " \n", {"a", {}, {"/"}}, false},
    };
    for (const auto& c : cases) {
        // Each case gets a set of one unscheduled rule, and only whether a rule matched is
        // checked.
        IgnoreSet set({ignore("r", c.kind, c.value)}, {}, "d");
        EXPECT_EQ(set.match(c.subject, now_, cal_).has_value(), c.expected) << c.name;
    }
}

TEST_F(IgnoreSetTest, ScheduledRulesAndRuleOrder) {
    std::vector<WeeklySchedule::Window> weekdayEvenings;
    for (std::int64_t d = 2; d <= 6; ++d) weekdayEvenings.push_back({d, 1080, 0});
    IgnoreSet set({ignore("evening", IgnoreKind::app, "chat", "evenings"),
                   ignore("first", IgnoreKind::domain, "x.com"),
                   ignore("second", IgnoreKind::domain, "mail.x.com")},
                  {{"evenings", WeeklySchedule(weekdayEvenings)}}, "d");
    // 2024-01-09 is a Tuesday.
    EXPECT_TRUE(set.match({"chat"}, cal_.date(2024, 1, 9, 23, 59), cal_));
    EXPECT_FALSE(set.match({"chat"}, cal_.date(2024, 1, 10, 0, 0), cal_));
    // 17:59 falls before the 1080-minute (18:00) start of Tuesday's window, and Wednesday's window
    // has not begun at 00:00, so only 23:59 matches.
    EXPECT_FALSE(set.match({"chat"}, cal_.date(2024, 1, 9, 17, 59), cal_));
    // Both domain rules match mail.x.com; the earlier one in the input wins, not the more specific
    // one.
    EXPECT_EQ(set.match({"a", "mail.x.com"}, now_, cal_)->id, "first");
}

TEST(IgnoreSetNormalization, Domains) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"  HTTP://WWW.X.COM:8080/a?b#c \n", "x.com"},
        {"www.www.x.com", "www.x.com"},
        {"x.com:", "x.com"},
        {"ftp://files.x.com/pub", "files.x.com"},
        {"x.com?q#f", "x.com"},
        {"x.com", "x.com"},
        {"", ""},
        {"  ", ""},
        {"http://[::1]/", "[::1]"},
        {"[2001:db8::1]:8443", "[2001:db8::1]"},
        {"HTTPS://u:p@WWW.Example.COM:8080/a?b#c", "example.com"},
        {"mail@x.com", "x.com"},
    };
    for (auto c : cases) EXPECT_EQ(IgnoreSet::normalizedDomain(c.in), c.out) << c.in;
}

TEST(IgnoreSetNormalization, Paths) {
    testing::ScopedEnvironment home("HOME", "/Users/dev");
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"/Users/dev", "~"},
        {"/Users/Dev/Code//App/", "/users/dev/code/app"},
        {"/Users/dev/Code/", "~/code"},
        {"~/Code/", "~/code"},
        {"/", "/"},
        {"~", "~"},
        {"relative/", "relative"},
    };
    // The home prefix becomes ~ before lowercasing, so /Users/Dev does not match home and stays
    // absolute. Double slashes collapse and a trailing slash is dropped, except for a lone / or ~.
    for (auto c : cases) EXPECT_EQ(IgnoreSet::normalizedPath(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace kelto
