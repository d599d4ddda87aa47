/*
 * Checks MeetingAttribution::slices, which cuts matched calendar events into per-local-day pieces
 * that earlier meetings claim first. It also checks MeetingAttribution::adjustments, which credits
 * each piece's seconds to the meeting's project and takes the overlapping tracked activity away
 * from that activity's own project. Fixed cases pin the midnight split (including a midnight a
 * time zone skips), the claim order and the signs of the adjustments. A sweep restates both
 * functions plainly, every meeting against every claim and every slice against every activity, and
 * requires the real functions to agree on random events around clock changes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/day_key.h"
#include "core/meeting_attribution.h"

namespace kelto {
namespace {

using MeetingAttribution::Activity;
using MeetingAttribution::Adjustments;
using MeetingAttribution::Slice;

// A rule set in which each (project, word) pair is one rule: the event title contains the word.
RuleSet titleRules(const std::vector<std::pair<std::string, std::string>>& projectWords) {
    std::vector<Project> projects;
    std::vector<ProjectRule> rules;
    std::vector<RuleCondition> conditions;
    // n numbers the rule and its condition alike and becomes the priority, so priorities follow
    // the order of the pairs, starting at 1.
    int n = 0;
    for (const auto& [projectID, word] : projectWords) {
        Project p;
        p.id = projectID;
        projects.push_back(p);
        ProjectRule r;
        r.id = "rule" + std::to_string(++n);
        r.projectID = projectID;
        r.priority = n;
        rules.push_back(r);
        RuleCondition c;
        c.id = "cond" + std::to_string(n);
        c.ruleID = r.id;
        c.field = RuleField::calendarEventTitle;
        c.op = RuleOperator::contains;
        c.value = word;
        conditions.push_back(c);
    }
    return RuleSet(projects, rules, conditions);
}

// Every test meeting sits on the same calendar, "cal", and is timed unless allDay is passed.
CalendarEvent meeting(std::string id, std::string title, Date start, Date end,
                      bool allDay = false) {
    return CalendarEvent{.id = std::move(id),
                         .calendarID = "cal",
                         .title = std::move(title),
                         .start = start,
                         .end = end,
                         .isAllDay = allDay};
}

class MeetingAttributionTest : public ::testing::Test {
protected:
    Calendar cal_{"Europe/Berlin"};
    // Titles with "plan" go to P and titles with "review" to Q; the tests expect "Planning" and
    // "Review" to match too, so matching ignores case.
    RuleSet rules_ = titleRules({{"P", "plan"}, {"Q", "review"}});
    Date at(int day, int h, int mi = 0) const { return cal_.date(2024, 1, day, h, mi); }
};

// A meeting from 23:00 on the 8th to 01:00 on the 9th becomes two slices, cut exactly at the 9th's
// midnight and each keyed by the local day it starts on.
TEST_F(MeetingAttributionTest, SlicesSplitAtLocalMidnight) {
    auto s =
        MeetingAttribution::slices({meeting("m", "Planning", at(8, 23), at(9, 1))}, rules_, cal_);
    EXPECT_EQ(s, (std::vector<Slice>{{"2024-01-08", "P", at(8, 23), at(9, 0)},
                                     {"2024-01-09", "P", at(9, 0), at(9, 1)}}));

    // Over Santiago's skipped midnight the next day begins at 01:00.
    Calendar santiago("America/Santiago");
    Date start = santiago.date(2022, 9, 10, 23), end = santiago.date(2022, 9, 11, 2);
    auto across = MeetingAttribution::slices({meeting("m", "plan", start, end)}, rules_, santiago);
    ASSERT_EQ(across.size(), 2u);
    EXPECT_EQ(across[0].day, "2022-09-10");
    EXPECT_EQ(across[1].day, "2022-09-11");
    EXPECT_EQ(across[1].start, santiago.date(2022, 9, 11, 1));
    // The first slice runs from 23:00 to the 11th's first instant, 01:00, which is one real hour,
    // 3600 seconds, not two.
    EXPECT_EQ(secondsBetween(across[0].start, across[0].end), 3600);
}

// Events are taken by start, then id. "early" (10:00-11:00, P) claims first, so "inside" gets
// nothing and "late" keeps only 11:00-12:00 for Q. On the 9th both meetings start at 9:00 and
// "a-same" sorts first, so Q gets 9:00-9:30 and P the rest. "Lunch" matches no rule and claims
// nothing, so "in-unmatched" keeps its half hour; the all-day, zero-length and reversed events
// give no slice.
TEST_F(MeetingAttributionTest, EarlierMeetingsKeepTheirClaims) {
    auto s =
        MeetingAttribution::slices({meeting("late", "Review", at(8, 10, 30), at(8, 12)),
                                    meeting("early", "Plan", at(8, 10), at(8, 11)),
                                    meeting("inside", "review", at(8, 10, 15), at(8, 10, 45)),
                                    meeting("b-same", "plan", at(9, 9), at(9, 10)),
                                    meeting("a-same", "review", at(9, 9), at(9, 9, 30)),
                                    meeting("unmatched", "Lunch", at(10, 12), at(10, 14)),
                                    meeting("in-unmatched", "review", at(10, 12, 30), at(10, 13)),
                                    meeting("allday", "plan", at(11, 0), at(12, 0), true),
                                    meeting("zero", "plan", at(11, 9), at(11, 9)),
                                    meeting("negative", "plan", at(11, 9), at(11, 8))},
                                   rules_, cal_);
    EXPECT_EQ(s, (std::vector<Slice>{{"2024-01-08", "P", at(8, 10), at(8, 11)},
                                     {"2024-01-08", "Q", at(8, 11), at(8, 12)},
                                     {"2024-01-09", "Q", at(9, 9), at(9, 9, 30)},
                                     {"2024-01-09", "P", at(9, 9, 30), at(9, 10)},
                                     {"2024-01-10", "Q", at(10, 12, 30), at(10, 13)}}));
}

// The rule's one condition is negated and tests the app, not the title; the test expects it to
// hold for a meeting whatever its title, so M takes it.
TEST_F(MeetingAttributionTest, NegatedRuleOnAnotherFieldTakesEveryMeeting) {
    Project m;
    m.id = "M";
    ProjectRule r;
    r.id = "r";
    r.projectID = "M";
    RuleCondition notApp;
    notApp.id = "c";
    notApp.ruleID = "r";
    notApp.field = RuleField::app;
    notApp.value = "x";
    notApp.negate = true;
    RuleSet rules({m}, {r}, {notApp});
    auto s =
        MeetingAttribution::slices({meeting("m", "Anything", at(8, 9), at(8, 10))}, rules, cal_);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].projectID, "M");
}

// The one-hour "plan" meeting credits P with 3600 seconds; only the 10:10-10:50 activity overlaps
// it, for 2400 seconds, since the other two only touch its ends.
TEST_F(MeetingAttributionTest, AdjustmentsMoveTrackedTimeToTheMeeting) {
    const std::vector<CalendarEvent> hour{meeting("m", "plan", at(8, 10), at(8, 11))};
    auto inside = [&](std::optional<std::string> project) {
        return std::vector<Activity>{{project, at(8, 10, 10), at(8, 10, 50)},
                                     {"Q", at(8, 9), at(8, 10)},    // touches the start
                                     {"Q", at(8, 11), at(8, 12)}};  // touches the end
    };
    const std::string day = "2024-01-08";
    // Tracked as Q: P gains 3600 and Q loses 2400.
    EXPECT_EQ(MeetingAttribution::adjustments(hour, rules_, inside("Q"), cal_),
              (Adjustments{{day, {{"P", 3600.0}, {"Q", -2400.0}}}}));
    // Tracked as P already: both amounts fall on P, 3600 - 2400 = 1200.
    EXPECT_EQ(MeetingAttribution::adjustments(hour, rules_, inside("P"), cal_),
              (Adjustments{{day, {{"P", 1200.0}}}}));
    // Untracked time is debited under the nullopt key.
    EXPECT_EQ(MeetingAttribution::adjustments(hour, rules_, inside(std::nullopt), cal_),
              (Adjustments{{day, {{"P", 3600.0}, {std::nullopt, -2400.0}}}}));
    // A meeting no rule matches leaves no entry at all, not even an empty day.
    EXPECT_TRUE(MeetingAttribution::adjustments({meeting("m", "Lunch", at(8, 10), at(8, 11))},
                                                rules_, inside("Q"), cal_)
                    .empty());
}

// The definition written plainly: every meeting against every claim, every slice against every
// activity.
std::vector<std::pair<Date, Date>> plainFree(std::pair<Date, Date> interval,
                                             const std::vector<std::pair<Date, Date>>& claimed) {
    // Subtracts each claim in turn from the pieces left so far; the strict comparisons mean a
    // claim that only touches a piece leaves it whole. For example, 10:30-12:00 less a claim of
    // 10:00-11:00 leaves 11:00-12:00.
    std::vector<std::pair<Date, Date>> pieces{interval};
    for (auto [s, e] : claimed) {
        std::vector<std::pair<Date, Date>> next;
        for (auto [ps, pe] : pieces) {
            if (s < pe && e > ps) {
                if (s > ps) next.push_back({ps, s});
                if (e < pe) next.push_back({e, pe});
            } else {
                next.push_back({ps, pe});
            }
        }
        pieces = next;
    }
    // Drops pieces that are empty or reversed, as the given interval itself may be.
    std::erase_if(pieces, [](auto p) { return !(p.second > p.first); });
    return pieces;
}

std::vector<Slice> plainSlices(std::vector<CalendarEvent> events, const RuleSet& rules,
                               const Calendar& cal) {
    // All-day, zero-length and reversed events are left out before any claims are made.
    std::erase_if(events, [](const auto& e) { return e.isAllDay || !(e.end > e.start); });
    // stable_sort keeps events with equal start and id in input order, which matters because the
    // sweep reuses ids.
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
        return a.start != b.start ? a.start < b.start : a.id < b.id;
    });
    std::vector<std::pair<Date, Date>> claimed;
    std::vector<Slice> out;
    for (const auto& m : events) {
        auto match = rules.match(RuleSubject{.calendarEventTitle = m.title});
        // An unmatched meeting is skipped before it claims anything, so it never blocks later
        // meetings.
        if (!match) continue;
        for (auto piece : plainFree({m.start, m.end}, claimed)) {
            claimed.push_back(piece);
            for (Date cursor = piece.first; cursor < piece.second;) {
                // The day's end is found by adding a day to the start of the cursor's day and
                // taking that day's start again, so a skipped midnight yields the next day's first
                // instant, 01:00 in Santiago.
                Date dayEnd =
                    cal.startOfDay(cal.adding(CalendarUnit::day, 1, cal.startOfDay(cursor)));
                Date end = std::min(dayEnd, piece.second);
                // Stops if the boundary fails to move the cursor forward, so the loop cannot spin.
                if (!(end > cursor)) break;
                out.push_back({DayKey::string(cursor, cal), match->projectID, cursor, end});
                cursor = end;
            }
        }
    }
    return out;
}

Adjustments plainAdjustments(const std::vector<CalendarEvent>& events, const RuleSet& rules,
                             const std::vector<Activity>& activity, const Calendar& cal) {
    Adjustments result;
    for (const Slice& s : plainSlices(events, rules, cal)) {
        // Credits the slice to its project, then debits each activity's overlap from that
        // activity's project; the two land in one entry when the projects match.
        result[s.day][s.projectID] += secondsBetween(s.start, s.end);
        for (const Activity& a : activity) {
            // Disjoint intervals give a negative overlap and touching ones zero, so only a real
            // overlap is debited.
            double overlap = secondsBetween(std::max(s.start, a.start), std::min(s.end, a.end));
            if (overlap > 0) result[s.day][a.projectID] -= overlap;
        }
    }
    return result;
}

TEST(MeetingAttributionSweep, EqualsThePlainDefinitionOnRandomFixtures) {
    // "Plan review" matches both rules, while "lunch" and "1:1" match neither, so rule order and
    // unmatched meetings are exercised too.
    const char* titles[] = {"plan", "review", "lunch", "Plan review", "1:1"};
    // R is a project no rule gives a meeting, and nullopt is untracked time.
    const std::optional<std::string> projects[] = {std::nullopt, "P", "Q", "R"};
    RuleSet rules = titleRules({{"P", "plan"}, {"Q", "review"}});
    // Around Santiago's skipped midnight and Berlin's spring-forward day.
    struct Fixture {
        const char* zone;
        int year, month, day;
    } fixtures[] = {{"America/Santiago", 2022, 9, 8}, {"Europe/Berlin", 2022, 3, 25}};
    for (const auto& [zone, year, month, day] : fixtures) {
        Calendar cal(zone);
        // Events and activity start within six days of this local midnight, so each fixture spans
        // its clock change.
        const double base = secondsSince1970(cal.date(year, month, day));
        // A fixed seed makes every run draw the same fixtures.
        std::mt19937 rng(42);
        auto minutes = [&](int lo, int hi) {
            return 60.0 * std::uniform_int_distribution<int>(lo, hi)(rng);
        };
        for (int round = 0; round < 20; ++round) {
            std::vector<CalendarEvent> events;
            for (int i = 0; i < 25; ++i) {
                Date start = dateFromSecondsSince1970(base + minutes(0, 6 * 1440));
                // Ids cycle through e0-e19 across 25 events, so some repeat. Lengths run from -30
                // to 600 minutes, so some events are empty or reversed, and about one in ten is
                // all-day.
                events.push_back(meeting("e" + std::to_string(i % 20), titles[rng() % 5], start,
                                         start + minutes(-30, 600), rng() % 10 == 0));
            }
            std::vector<Activity> activity;
            for (int i = 0; i < 80; ++i) {
                Date start = dateFromSecondsSince1970(base + minutes(0, 6 * 1440));
                // Activity lasts from -5 to 240 minutes, reversed spans included.
                activity.push_back({projects[rng() % 4], start, start + minutes(-5, 240)});
            }
            auto expectedSlices = plainSlices(events, rules, cal);
            // Slices must match exactly, order included.
            ASSERT_EQ(MeetingAttribution::slices(events, rules, cal), expectedSlices) << zone;

            auto expected = plainAdjustments(events, rules, activity, cal);
            auto actual = MeetingAttribution::adjustments(events, rules, activity, cal);
            // Adjustments are compared day by day and project by project within 1e-6, since the
            // real function may sum the same seconds in another order.
            ASSERT_EQ(actual.size(), expected.size()) << zone << " round " << round;
            for (const auto& [day, perProject] : expected) {
                ASSERT_TRUE(actual.contains(day)) << day;
                ASSERT_EQ(actual[day].size(), perProject.size()) << day;
                for (const auto& [project, seconds] : perProject) {
                    EXPECT_NEAR(actual[day][project], seconds, 1e-6)
                        << day << " " << project.value_or("(unassigned)");
                }
            }
        }
    }
}

}  // namespace
}  // namespace kelto
