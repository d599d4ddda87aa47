/*
 * Times the core's pure computations on data generated in memory. One fixed-seed year of meetings
 * and activity, built once, feeds meeting attribution, and its twenty-rule set also serves a
 * single rule miss. Two further benchmarks search with regular expressions: a fixed list of slow
 * patterns over long runs of one letter, and back-reference patterns counted in engine steps, with
 * or without a live time budget. Each benchmark picks its pattern by index through `state.range`.
 */
#include <benchmark/benchmark.h>

#include <random>

#include "core/meeting_attribution.h"
#include "core/regular_expression.h"
#include "core/rule_set.h"

namespace kelto {
namespace {

// Twenty projects with one title rule each; the last one a regular expression.
RuleSet meetingRules() {
    std::vector<Project> projects;
    std::vector<ProjectRule> rules;
    std::vector<RuleCondition> conditions;
    // Project ids run "0" to "19", and each rule's priority equals its index.
    for (int i = 0; i < 20; ++i) {
        const std::string id = std::to_string(i);
        Project p;
        p.id = id;
        projects.push_back(p);
        ProjectRule r;
        r.id = "r" + id;
        r.projectID = id;
        r.priority = i;
        rules.push_back(r);
        RuleCondition c;
        c.id = "c" + id;
        c.ruleID = r.id;
        c.field = RuleField::calendarEventTitle;
        c.op = i == 19 ? RuleOperator::matchesRegex : RuleOperator::contains;
        // The colon keeps "topic 1:" from matching "topic 10:" to "topic 19:". Event titles draw
        // topics 0 to 29, so topics 20 to 29 (a third) meet no contains rule, and none of them
        // matches the regular expression.
        c.value = i == 19 ? "sync\\s+\\d+" : "topic " + id + ":";
        conditions.push_back(c);
    }
    return RuleSet(projects, rules, conditions);
}

// A year in Berlin: six meetings a working day (some overlapping, a third matching no rule) and
// 300 000 activity segments of 5 to 100 s from 08:00.
struct MeetingYear {
    Calendar calendar{"Europe/Berlin"};
    RuleSet rules = meetingRules();
    std::vector<CalendarEvent> events;
    std::vector<MeetingAttribution::Activity> activity;

    MeetingYear() {
        // A fixed seed gives the same year on every run.
        std::mt19937_64 random(7);
        std::uniform_int_distribution<int> topic(0, 29), hour(8, 17), minutes(15, 120);
        std::uniform_int_distribution<int> length(5, 100), gap(0, 30);
        Date day = calendar.date(2024, 1, 1);
        // 366 days from 1 January 2024, which is a leap year.
        for (int d = 0; d < 366; ++d, day = calendar.adding(CalendarUnit::day, 1, day)) {
            // Skips each day whose weekday value modulo 7 is 0 or 1, two days in every seven.
            if (calendar.components(day).weekday % 7 < 2) continue;
            for (int m = 0; m < 6; ++m) {
                // Starts fall on whole hours from 08:00 to 17:00 and last 15 to 120 minutes. For
                // example, a meeting at 09:00 lasting 90 minutes overlaps one at 10:00.
                Date start = day + hour(random) * 3600.0;
                events.push_back(
                    CalendarEvent{.id = std::to_string(events.size()),
                                  .calendarID = "work",
                                  .title = "topic " + std::to_string(topic(random)) + ":",
                                  .start = start,
                                  .end = start + minutes(random) * 60.0});
            }
            Date t = day + 8 * 3600.0;
            // From 08:00, 820 segments of 5 to 100 s, each followed by a gap of 0 to 30 s; app ids
            // cycle through "0" to "24".
            for (int i = 0; i < 820; ++i) {
                Date end = t + static_cast<double>(length(random));
                activity.push_back({std::to_string(i % 25), t, end});
                t = end + static_cast<double>(gap(random));
            }
        }
    }
};

// A static const, built once on first use and shared with `BM_RuleSetMatchMiss`.
const MeetingYear& year() {
    static const MeetingYear data;
    return data;
}

void BM_MeetingAdjustmentsOverAYear(benchmark::State& state) {
    const MeetingYear& y = year();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            MeetingAttribution::adjustments(y.events, y.rules, y.activity, y.calendar));
    }
    state.counters["meetings"] = static_cast<double>(y.events.size());
    state.counters["segments"] = static_cast<double>(y.activity.size());
}
BENCHMARK(BM_MeetingAdjustmentsOverAYear)->Unit(benchmark::kMillisecond);

// One sample's project decision: a subject run against twenty rules, none matching.
void BM_RuleSetMatchMiss(benchmark::State& state) {
    const RuleSet& rules = year().rules;
    // No field of this subject contains "topic N:", and "weekly planning" does not match
    // "sync\s+\d+", so the match tries all twenty rules and finds none.
    const RuleSubject subject{.appID = "org.example.browser",
                              .contextType = ContextType::url,
                              .contextValue = "https://docs.example.com/page",
                              .contextDomain = "docs.example.com",
                              .windowTitle = "A page title - Example Docs",
                              .calendarEventTitle = "weekly planning"};
    for (auto _ : state) benchmark::DoNotOptimize(rules.match(subject));
}
BENCHMARK(BM_RuleSetMatchMiss)->Unit(benchmark::kMicrosecond);

// The slowest searches known for a rule's regular expression (case-insensitive, as rules
// compile): each must end within 50 ms.
void BM_RegexRunawaySearch(benchmark::State& state) {
    struct Input {
        const char* pattern;
        std::string subject;
    };
    static const Input inputs[] = {
        {"(.*)\\1x", std::string(8 * 1024, 'a')},
        {"(a*)\\1*\\1*b", std::string(74 * 1024, 'a')},
        {"(.*)(.*)\\2\\1x", std::string(8 * 1024, 'a')},
        {"(x+x+)+y", std::string(8 * 1024, 'x')},
        {"(a|aa)+$", std::string(8 * 1024, 'a') + "!"},
        {"(.*)(.*)(.*)\\3\\2\\1x", std::string(8 * 1024, 'a')},
        {"((.*)\\2)*\\1x", std::string(8 * 1024, 'a')},
        {"(?:(.*)\\1)*y", std::string(8 * 1024, 'a')},
    };
    // `DenseRange(0, 7)` picks each of the eight inputs in turn.
    const Input& input = inputs[state.range(0)];
    // The `true` asks for a case-insensitive compile, as rules are compiled.
    auto expression = RegularExpression::compile(input.pattern, true);
    state.SetLabel(input.pattern);
    for (auto _ : state) benchmark::DoNotOptimize(expression->find(input.subject));
}
BENCHMARK(BM_RegexRunawaySearch)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// A search with back-references over a title of `units` UTF-16 units, counted in the engine's
// steps alone as a walk searches (`live` 0), or also given live matching's CPU time (1): the
// ordinary patterns over distinct words, the worst known over a run of "a".
void BM_BackReferenceSearch(benchmark::State& state) {
    // Patterns 0 and 1 run over a subject of distinct words; 2 to 4 run over a run of "a".
    static const char* const patterns[] = {
        "\\b(\\w+)\\s+\\1\\b",
        "(['\"]).*?\\1",
        "(.*)\\1[xz]",
        "(.*)(.*)(.*)\\3\\2\\1[xz]",
        "(?:(.*)\\1)*[yz]",
    };
    const int which = static_cast<int>(state.range(0));
    const auto units = static_cast<std::size_t>(state.range(1));
    const bool caseInsensitive = state.range(2) != 0;
    // By default the budget counts steps alone. With `live` 1, it also carries the time budget,
    // and the step cap is then set back to the same `kSearchSteps`.
    SearchBudget budget = SearchBudget::ofSteps(RegularExpression::kSearchSteps);
    if (state.range(3) != 0) {
        budget = SearchBudget::of(RegularExpression::kSearchBudget);
        budget.steps = RegularExpression::kSearchSteps;
    }
    std::string subject;
    if (which < 2) {
        // Builds "w0 w1 w2 …" until the subject is at least `units` long, then cuts it to exactly
        // `units`, possibly mid-word.
        for (int i = 0; subject.size() < units; ++i) subject += "w" + std::to_string(i) + " ";
        subject.resize(units);
    } else {
        subject.assign(units, 'a');
    }
    auto expression = RegularExpression::compile(patterns[which], caseInsensitive);
    RegularExpression::Searcher searcher(*expression);
    state.SetLabel(patterns[which]);
    std::int32_t steps = 0;
    for (auto _ : state) {
        // A fresh deadline on each iteration gives every search the full budget; the "steps"
        // counter keeps the count from the last iteration only.
        const SearchDeadline deadline(budget);
        benchmark::DoNotOptimize(searcher.search(subject, deadline));
        steps = deadline.steps();
    }
    state.counters["steps"] = steps;
}
// 5 patterns × 3 lengths × 2 case modes × 2 budgets make 60 runs, each timed in the whole
// process's CPU time.
BENCHMARK(BM_BackReferenceSearch)
    ->ArgNames({"pattern", "units", "ci", "live"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {256, 1024, 2048}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace
}  // namespace kelto
