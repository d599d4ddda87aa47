#include "core/rule_set.h"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <ranges>
#include <set>
#include <span>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "core/home_directory.h"
#include "core/log.h"
#include "core/portable_path.h"
#include "core/record_coding.h"
#include "core/text.h"

namespace kelto {

class RuleSet::Reports {
public:
    // Logs once per rule, pattern and sentence.
    void tell(const std::string& ruleID, const std::string& pattern, std::string_view what) {
        {
            std::lock_guard lock(mutex_);
            if (!told_.emplace(ruleID, pattern, what).second) return;
        }
        // Both come from the database: escaped and capped, a line of the log each.
        log("rules")->warn("The pattern of rule {} {}: {}", coding::loggable(ruleID),
                           what, coding::loggable(pattern, 120));
    }

private:
    std::mutex mutex_;
    std::set<std::tuple<std::string, std::string, std::string>> told_;
};

namespace {

using Searcher = RegularExpression::Searcher;
using Slot = RuleSet::PatternScan;
using PatternScanAnswer = RuleSet::PatternScan::Answer;
using Patterns = std::unordered_map<std::string, std::shared_ptr<const RulePattern>>;

// Ascending order that stays a strict weak order for any double: NaN sorts after everything.
bool lessNaNLast(double a, double b) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// ---- activity of projects ----

using ProjectMap = std::unordered_map<std::string, const Project*>;

bool isActive(const Project& project, const ProjectMap& projects) {
    std::unordered_set<std::string> visited;
    const Project* current = &project;
    while (true) {
        if (current->archived) return false;
        if (!visited.insert(current->id).second) return false;  // a parent cycle
        if (!current->parentID) return true;
        auto parent = projects.find(*current->parentID);
        if (parent == projects.end()) return true;  // a missing parent makes a root
        current = parent->second;
    }
}

// ---- compiling conditions ----

std::string normalized(const std::string& stored, RuleField field, const std::string& home) {
    std::string value = text::trimmingWhitespaceAndNewlines(stored);
    switch (field) {
        case RuleField::path:
        case RuleField::folderRoot:
            if (value.starts_with('/') || value.starts_with('~')) {
                value = PortablePath::portable(
                    PortablePath::standardize(PortablePath::absolute(value, home)), home);
            }
            break;
        case RuleField::domain:
            value = text::lowercased(value);
            if (value.starts_with("www.")) value.erase(0, 4);
            break;
        case RuleField::app:
        case RuleField::url:
        case RuleField::windowTitle:
        case RuleField::calendarEventTitle:
            break;
    }
    return value;
}

// The patterns of a set, by text, for the set that follows it.
Patterns patternsOf(const RuleSet* set) {
    Patterns out;
    if (!set) return out;
    for (const auto& rule : set->rules()) {
        for (const auto& c : rule.conditions) {
            if (c.regex) out.emplace(c.regex->text(), c.regex);
        }
    }
    return out;
}

// `known` gains the patterns made here: conditions of the same pattern share it, so a slow one
// is searched and set aside once.
RuleSet::CompiledCondition compile(const RuleCondition& condition, const std::string& home,
                                   Patterns& known) {
    RuleSet::CompiledCondition out;
    out.field = condition.field;
    out.op = condition.op;
    out.value = normalized(condition.value, condition.field, home);
    out.negate = condition.negate;
    if (condition.op == RuleOperator::matchesRegex) {
        auto& shared = known[condition.value];
        if (!shared) shared = std::make_shared<const RulePattern>(condition.value);
        out.regex = shared;
    }
    out.key = text::matchKey(out.value);
    out.lowered = text::lowercased(out.value);
    return out;
}

std::vector<RuleSet::CompiledCondition> compileAll(const std::vector<const RuleCondition*>& live,
                                                   const std::string& home,
                                                   Patterns& known) {
    std::vector<RuleSet::CompiledCondition> out;
    out.reserve(live.size());
    for (const RuleCondition* c : live) out.push_back(compile(*c, home, known));
    return out;
}

// ---- operator tests ----

// A match in a match key must not end between a base letter and its combining marks:
// "cafe" is not a prefix of "café".
bool endsOnCharacterBoundary(std::string_view key, size_t end) {
    if (end >= key.size()) return true;
    int32_t i = static_cast<int32_t>(end);
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(key.data()), i, static_cast<int32_t>(key.size()), c);
    return c < 0 || u_getCombiningClass(c) == 0;
}

bool keyContains(std::string_view v, std::string_view c) {
    for (size_t at = v.find(c); at != std::string_view::npos; at = v.find(c, at + 1)) {
        if (endsOnCharacterBoundary(v, at + c.size())) return true;
    }
    return false;
}

bool isUnder(std::string_view v, std::string_view c, RuleField field) {
    switch (field) {
        case RuleField::path:
        case RuleField::folderRoot:
            if (c == "/") return startsWith(v, "/");
            return v == c || (startsWith(v, c) && v.size() > c.size() && v[c.size()] == '/');
        case RuleField::domain:
            return v == c ||
                   (endsWith(v, c) && v.size() > c.size() && v[v.size() - c.size() - 1] == '.');
        default:
            return startsWith(v, c);
    }
}

// The subject's candidate values and their folded and lower-cased forms, each made at most
// once per match however many conditions read them.
class SubjectKeys {
public:
    explicit SubjectKeys(const RuleSubject& subject) : subject_(subject) {}

    const std::vector<std::string_view>& values(RuleField field) {
        auto& v = values_[index(field)];
        if (!v) v = subject_.values(field);
        return *v;
    }
    const std::string& folded(RuleField field, size_t i) {
        auto& key = folded_[index(field)][i];
        if (!key) key = text::matchKey(values(field)[i]);
        return *key;
    }
    const std::string& lowered(RuleField field, size_t i) {
        auto& key = lowered_[index(field)][i];
        if (!key) key = text::lowercased(values(field)[i]);
        return *key;
    }

private:
    static constexpr size_t kFields = EnumTexts<RuleField>::values.size();
    // A field has at most two candidate values.
    using Keys = std::array<std::optional<std::string>, 2>;
    static size_t index(RuleField field) { return static_cast<size_t>(field); }

    const RuleSubject& subject_;
    std::array<std::optional<std::vector<std::string_view>>, kFields> values_;
    std::array<Keys, kFields> folded_;
    std::array<Keys, kFields> lowered_;
};

// Three-valued: a pattern that could not be searched to the end decides nothing.
enum class Truth { no, yes, unknown };

Truth truth(bool value) { return value ? Truth::yes : Truth::no; }

// How a match bounds its searches, and what it does with a pattern that runs out.
enum class ScanKind {
    // Live matching (a save, the recorder): steps, CPU time and the subject's guard.
    live,
    // Its answers are shown, not stored: as live, and the first search that runs out sets the
    // pattern aside for the rest of it.
    preview,
    // Its answers are stored: steps only.
    walk,
};

// What a walk remembers for a pattern (PatternScan::answers): a title may hold 8 KB, so the
// texts are bounded by their bytes as well as their count.
constexpr std::size_t kRememberedTexts = std::size_t{1} << 17;
constexpr std::size_t kRememberedBytes = std::size_t{16} << 20;

// One subject's match: its keys, its guard and, for a rule set, where a slow pattern is told.
struct Matching {
    SubjectKeys keys;
    const SearchClock& clock;
    RuleSet::Reports* reports = nullptr;
    const std::string* ruleID = nullptr;
    ScanKind scan = ScanKind::live;
    // The guard passed: no pattern is searched any more.
    bool cutOff = false;
    // A walk's search left a condition undecided because its text is too long for the pattern
    // to search whole.
    bool tooLong = false;

    explicit Matching(const RuleSubject& subject, const SearchClock& clock = SearchClock::system(),
                      RuleSet::Reports* reports = nullptr, ScanKind scan = ScanKind::live)
        : keys(subject), clock(clock), reports(reports), scan(scan) {}
    // Started by the subject's first pattern: the other tests cost next to nothing.
    SearchClock::TimePoint guardEnd(SearchClock::TimePoint now) {
        if (!guardEnd_) guardEnd_ = now + RuleSet::kSubjectGuard;
        return *guardEnd_;
    }
    void tell(const RulePattern& pattern, std::string_view what) {
        if (reports && ruleID) reports->tell(*ruleID, pattern.text(), what);
    }

private:
    std::optional<SearchClock::TimePoint> guardEnd_;
};

Truth truth(RegularExpression::Outcome outcome) {
    switch (outcome) {
        case RegularExpression::Outcome::match: return Truth::yes;
        case RegularExpression::Outcome::noMatch: return Truth::no;
        case RegularExpression::Outcome::stopped: break;
    }
    return Truth::unknown;
}

constexpr std::string_view kOutOfSteps =
    "ran out of its steps on a segment: such a segment keeps the project it had, and a new one "
    "gets none";
// A search that ended without an answer for another reason: a pattern with back-references
// searches only the start of a long text, or the engine had no memory.
constexpr std::string_view kUnsettled =
    "could not be settled on a segment (a pattern with back-references searches only the start "
    "of a long text): such a segment keeps the project it had, and a new one gets none";

// A walk's search: the engine's steps alone bound it, so the answer is the subject's and the
// pattern's only.
Truth walked(const RulePattern& pattern, const RegularExpression& expression,
             std::string_view value, Matching& m, Slot& slot) {
    if (auto known = slot.answers.find(value); known != slot.answers.end()) {
        m.tooLong = m.tooLong || known->second.tooLong;
        return truth(known->second.outcome);
    }
    if (pattern.isUndecidable(value)) return Truth::unknown;
    if (!slot.searcher) slot.searcher = std::make_unique<Searcher>(expression);
    const SearchDeadline deadline(SearchBudget::ofSteps(pattern.walkSteps()));
    const auto outcome = slot.searcher->search(value, deadline);
    pattern.addWalkSteps(deadline.steps());
    const bool outOfSteps = deadline.spent() == SearchDeadline::Spent::steps;
    const bool tooLong = outcome == RegularExpression::Outcome::stopped && !outOfSteps;
    if (deadline.steps() > 0 && slot.answers.size() < kRememberedTexts &&
        slot.answeredBytes + value.size() <= kRememberedBytes) {
        slot.answers.emplace(value, PatternScanAnswer{outcome, tooLong});
        slot.answeredBytes += value.size();
    }
    if (outOfSteps) {
        m.tell(pattern, kOutOfSteps);
        const std::uint64_t key = RulePattern::textKey(value);
        if (pattern.rememberUndecidable(key)) slot.undecidable.push_back(key);
    } else if (tooLong) {
        m.tooLong = true;
        m.tell(pattern, kUnsettled);
    }
    return truth(outcome);
}

// `slot` is a scan's for this pattern, or null.
Truth searched(const RulePattern& pattern, std::string_view value, Matching& m, Slot* slot) {
    // Never tried, so undecided: negated, it must not hold for every subject.
    if (pattern.isTooLong() || m.cutOff || (slot && slot->setAside)) return Truth::unknown;
    if (m.scan == ScanKind::walk && slot) {
        const RegularExpression* expression = pattern.expression();
        if (!expression) return Truth::no;
        return walked(pattern, *expression, value, m, *slot);
    }
    if (pattern.isSetAside(value)) return Truth::unknown;
    const SearchClock::TimePoint started = m.clock.now();
    const SearchClock::TimePoint guardEnd = m.guardEnd(started);
    // The guard passed: this pattern (or the rest of its search) and those after it are not
    // searched for this subject.
    auto cutOff = [&] {
        m.cutOff = true;
        m.tell(pattern, fmt::format("was not searched to its end, nor the patterns after it: the "
                                    "segment's matching took over {} s",
                                    RuleSet::kSubjectGuard.count()));
        return Truth::unknown;
    };
    if (started >= guardEnd) return cutOff();
    const bool compiled = pattern.isCompiled();
    const RegularExpression* expression = pattern.expression();
    if (!expression) return Truth::no;
    // Searched from here: a first use's compile is not the search's work.
    const SearchClock::TimePoint searching = compiled ? started : m.clock.now();
    if (searching >= guardEnd) return cutOff();
    SearchBudget budget = SearchBudget::of(RegularExpression::kSearchBudget);
    budget.steps = RegularExpression::kSearchSteps;
    const bool guarded = guardEnd - searching < budget.wait;
    if (guarded) budget.wait = guardEnd - searching;
    const SearchDeadline deadline(budget, m.clock, searching);
    if (slot && !slot->searcher) slot->searcher = std::make_unique<Searcher>(*expression);
    const auto outcome =
        slot ? slot->searcher->search(value, deadline) : expression->search(value, deadline);
    if (outcome != RegularExpression::Outcome::stopped) return truth(outcome);
    // Out of its steps or its own time: a runaway on this text, not searched on it again. Out
    // of wall time, the thread was starved, which says nothing of the pattern; out of memory,
    // it ended quickly.
    switch (deadline.spent()) {
        case SearchDeadline::Spent::steps:
        case SearchDeadline::Spent::work:
            pattern.setAside(value);
            m.tell(pattern, deadline.spent() == SearchDeadline::Spent::steps
                                ? kOutOfSteps
                                : "ran out of time on a segment: such a segment keeps the "
                                  "project it had, and a new one gets none");
            if (slot && m.scan == ScanKind::preview) slot->setAside = true;
            break;
        case SearchDeadline::Spent::wait:
            if (guarded) return cutOff();
            break;
        case SearchDeadline::Spent::nothing: m.tell(pattern, kUnsettled); break;
    }
    return Truth::unknown;
}

Truth passes(Matching& m, size_t i, const RuleSet::CompiledCondition& c, Slot* slot) {
    if (c.value.empty()) return Truth::no;
    SubjectKeys& keys = m.keys;
    switch (c.op) {
        case RuleOperator::equals:
            return truth(keys.folded(c.field, i) == c.key);
        case RuleOperator::contains:
            return truth(keyContains(keys.folded(c.field, i), c.key));
        case RuleOperator::startsWith: {
            const std::string& key = keys.folded(c.field, i);
            return truth(startsWith(key, c.key) && endsOnCharacterBoundary(key, c.key.size()));
        }
        case RuleOperator::endsWith:
            return truth(endsWith(keys.folded(c.field, i), c.key));
        case RuleOperator::matchesRegex:
            if (!c.regex) return Truth::no;
            return searched(*c.regex, keys.values(c.field)[i], m, slot);
        case RuleOperator::isUnder:
            return truth(isUnder(keys.lowered(c.field, i), c.lowered, c.field));
    }
    return Truth::no;
}

Truth holds(const RuleSet::CompiledCondition& condition, Matching& m, Slot* slot) {
    Truth found = Truth::no;
    const size_t count = m.keys.values(condition.field).size();
    for (size_t i = 0; i < count && found != Truth::yes; ++i) {
        Truth t = passes(m, i, condition, slot);
        if (t != Truth::no) found = t;
    }
    if (found == Truth::unknown || !condition.negate) return found;
    return found == Truth::yes ? Truth::no : Truth::yes;
}

// `slots` is empty or has one per condition.
Truth ruleMatches(RuleMatchMode mode, const std::vector<RuleSet::CompiledCondition>& conditions,
                  Matching& m, std::span<Slot> slots = {}) {
    if (conditions.empty()) return Truth::no;
    const bool all = mode == RuleMatchMode::all;
    // All: one condition that fails decides the rule. Any: one that holds does. An undecided
    // one decides nothing, and the others may still decide.
    const Truth decisive = all ? Truth::no : Truth::yes;
    bool undecided = false;
    // Patterns last: the other tests cost next to nothing and may decide the rule without a
    // search. The order changes no answer, only what the subject's time is spent on.
    for (bool patterns : {false, true}) {
        for (size_t i = 0; i < conditions.size(); ++i) {
            const auto& c = conditions[i];
            if ((c.op == RuleOperator::matchesRegex) != patterns) continue;
            Truth t = holds(c, m, slots.empty() ? nullptr : &slots[i]);
            if (t == decisive) return t;
            if (t == Truth::unknown) undecided = true;
        }
    }
    if (undecided) return Truth::unknown;
    return all ? Truth::yes : Truth::no;
}

// `scans` is empty or has one per condition of each rule.
RuleSet::Decision decideRules(const std::vector<RuleSet::CompiledRule>& rules, Matching& m,
                              std::span<std::vector<Slot>> scans = {}) {
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const RuleSet::CompiledRule& rule = rules[i];
        m.ruleID = &rule.id;
        m.tooLong = false;
        switch (ruleMatches(rule.matchMode, rule.conditions, m,
                            scans.empty() ? std::span<Slot>() : std::span<Slot>(scans[i]))) {
            case Truth::yes:
                return {.match = RuleMatch{rule.projectID, rule.id}, .undecidedAt = std::nullopt};
            case Truth::no: break;
            case Truth::unknown: return {.match = std::nullopt, .undecidedAt = i};
        }
    }
    return {};
}

}  // namespace

RuleSet::RuleSet(const std::vector<Project>& projects, const std::vector<ProjectRule>& rules,
                 const std::vector<RuleCondition>& conditions, const RuleSet* previous)
    : reports_(previous ? previous->reports_ : std::make_shared<Reports>()) {
    ProjectMap live;
    for (const Project& p : projects) {
        if (!p.deleted) live.emplace(p.id, &p);  // the first of two equal ids wins
    }
    for (const auto& [id, project] : live) {
        projectIDs_.insert(id);
        if (isActive(*project, live)) activeProjectIDs_.insert(id);
    }

    std::unordered_map<std::string, std::vector<const RuleCondition*>> conditionsByRule;
    for (const RuleCondition& c : conditions) {
        if (!c.deleted) conditionsByRule[c.ruleID].push_back(&c);
    }
    for (auto& [ruleID, group] : conditionsByRule) {
        std::stable_sort(group.begin(), group.end(),
                         [](const RuleCondition* a, const RuleCondition* b) {
                             double ca = secondsSince1970(a->createdAt);
                             double cb = secondsSince1970(b->createdAt);
                             if (lessNaNLast(ca, cb)) return true;
                             if (lessNaNLast(cb, ca)) return false;
                             return a->id < b->id;
                         });
    }

    std::vector<const ProjectRule*> kept;
    for (const ProjectRule& r : rules) {
        if (r.enabled && !r.deleted && activeProjectIDs_.contains(r.projectID)) kept.push_back(&r);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const ProjectRule* a, const ProjectRule* b) {
        if (lessNaNLast(a->priority, b->priority)) return true;
        if (lessNaNLast(b->priority, a->priority)) return false;
        double ca = secondsSince1970(a->createdAt);
        double cb = secondsSince1970(b->createdAt);
        if (lessNaNLast(ca, cb)) return true;
        if (lessNaNLast(cb, ca)) return false;
        return a->id < b->id;
    });

    const std::string home = homeDirectory();
    Patterns known = patternsOf(previous);
    rules_.reserve(kept.size());
    for (const ProjectRule* r : kept) {
        CompiledRule compiled{r->id, r->projectID, r->matchMode, {}};
        if (auto group = conditionsByRule.find(r->id); group != conditionsByRule.end()) {
            compiled.conditions = compileAll(group->second, home, known);
        }
        for (const auto& c : compiled.conditions) {
            if (c.regex && c.regex->isTooLong()) {
                reports_->tell(r->id, c.regex->text(),
                               fmt::format("is longer than {} characters and is never tried: "
                                           "it holds for no segment, negated or not",
                                           RegularExpression::kLongestPattern));
            }
        }
        rules_.push_back(std::move(compiled));
    }
}

const RuleSet& RuleSet::empty() {
    static const RuleSet set({}, {}, {});
    return set;
}

RuleSet::Decision RuleSet::decide(const RuleSubject& subject, const SearchClock& clock) const {
    Matching m(subject, clock, reports_.get());
    return decideRules(rules_, m);
}

ProjectAssignment RuleSet::projectAssignment(const ActivitySegment& segment) const {
    if (auto manual = manualAssignment(segment)) return *manual;
    return assignment(segment, decide(RuleSubject::from(segment)));
}

std::optional<ProjectAssignment> RuleSet::manualAssignment(const ActivitySegment& segment) const {
    if (segment.manualProjectID && projectIDs_.contains(*segment.manualProjectID)) {
        return ProjectAssignment{segment.manualProjectID, std::nullopt};
    }
    return std::nullopt;
}

ProjectAssignment RuleSet::assignment(const ActivitySegment& segment,
                                      const Decision& decision) const {
    if (decision.match) return {decision.match->projectID, decision.match->ruleID};
    if (!decision.undecided()) return {};
    // Undecided: what the segment holds stays where the rules could still give it.
    const ProjectAssignment held{segment.projectID, segment.ruleID};
    if (!held.projectID && !held.ruleID) return held;
    if (!held.projectID || !held.ruleID) return {};
    const auto from = rules_.begin() + static_cast<std::ptrdiff_t>(*decision.undecidedAt);
    const bool possible = std::any_of(from, rules_.end(), [&](const CompiledRule& rule) {
        return rule.id == *held.ruleID && rule.projectID == *held.projectID;
    });
    return possible ? held : ProjectAssignment{};
}

RuleSet::Walker::Walker(const RuleSet& rules, const SearchClock& clock)
    : rules_(rules), clock_(clock), undecided_(rules.rules_.size()) {
    scans_.reserve(rules.rules_.size());
    for (const CompiledRule& rule : rules.rules_) scans_.emplace_back(rule.conditions.size());
}

RuleSet::Walker::~Walker() = default;

RuleSet::Decision RuleSet::Walker::decide(const RuleSubject& subject) {
    Matching m(subject, clock_, rules_.reports_.get(), ScanKind::walk);
    return decideRules(rules_.rules_, m, scans_);
}

ProjectAssignment RuleSet::Walker::projectAssignment(const ActivitySegment& segment) {
    if (auto manual = rules_.manualAssignment(segment)) return *manual;
    const RuleSubject subject = RuleSubject::from(segment);
    Matching m(subject, clock_, rules_.reports_.get(), ScanKind::walk);
    const Decision decision = decideRules(rules_.rules_, m, scans_);
    ProjectAssignment assigned = rules_.assignment(segment, decision);
    if (decision.undecidedAt) {
        Undecided& at = undecided_[*decision.undecidedAt];
        ++at.segments;
        if (assigned != ProjectAssignment{segment.projectID, segment.ruleID}) ++at.withoutProject;
        if (m.tooLong) ++at.tooLong;
    }
    return assigned;
}

std::vector<RuleSet::UndecidableText> RuleSet::Walker::takeUndecidable() {
    std::vector<UndecidableText> out;
    for (std::size_t r = 0; r < scans_.size(); ++r) {
        for (std::size_t c = 0; c < scans_[r].size(); ++c) {
            for (const std::uint64_t key : std::exchange(scans_[r][c].undecidable, {})) {
                out.push_back({rules_.rules_[r].conditions[c].regex->text(), key});
            }
        }
    }
    return out;
}

void RuleSet::Walker::rememberUndecidable(const std::vector<UndecidableText>& texts) {
    std::unordered_map<std::string_view, const RulePattern*> patterns;
    for (const CompiledRule& rule : rules_.rules_) {
        for (const CompiledCondition& c : rule.conditions) {
            if (c.regex) patterns.emplace(c.regex->text(), c.regex.get());
        }
    }
    for (const UndecidableText& text : texts) {
        if (auto found = patterns.find(text.pattern); found != patterns.end()) {
            found->second->rememberUndecidable(text.key);
        }
    }
}

std::vector<RuleSet::Undecided> RuleSet::Walker::undecided() const {
    std::vector<Undecided> out;
    for (std::size_t i = 0; i < undecided_.size(); ++i) {
        if (undecided_[i].segments == 0) continue;
        Undecided at = undecided_[i];
        at.ruleID = rules_.rules_[i].id;
        at.projectID = rules_.rules_[i].projectID;
        out.push_back(std::move(at));
    }
    return out;
}

bool RuleSet::matches(const ProjectRule& rule, const std::vector<RuleCondition>& conditions,
                      const RuleSubject& subject) {
    return matches(compile(rule, conditions), subject);
}

RuleSet::CompiledRule RuleSet::compile(const ProjectRule& rule,
                                       const std::vector<RuleCondition>& conditions) {
    std::vector<const RuleCondition*> live;
    for (const RuleCondition& c : conditions) {
        if (!c.deleted) live.push_back(&c);
    }
    Patterns known;
    return {.id = rule.id,
            .projectID = rule.projectID,
            .matchMode = rule.matchMode,
            .conditions = compileAll(live, homeDirectory(), known)};
}

bool RuleSet::matches(const CompiledRule& rule, const RuleSubject& subject) {
    Matching m(subject);
    return ruleMatches(rule.matchMode, rule.conditions, m) == Truth::yes;
}

RuleSet::Scanner::Scanner(const CompiledRule& rule) : rule_(rule), scans_(rule.conditions.size()) {}

RuleSet::Scanner::~Scanner() = default;

bool RuleSet::Scanner::matches(const RuleSubject& subject) {
    Matching m(subject, SearchClock::system(), nullptr, ScanKind::preview);
    const Truth t = ruleMatches(rule_.matchMode, rule_.conditions, m, scans_);
    if (t == Truth::unknown) ++undecided_;
    return t == Truth::yes;
}

std::vector<std::string> RuleSet::Scanner::setAside() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < scans_.size(); ++i) {
        const auto& pattern = rule_.conditions[i].regex;
        if (scans_[i].setAside && std::ranges::find(out, pattern->text()) == out.end()) {
            out.push_back(pattern->text());
        }
    }
    return out;
}

std::optional<std::string> RuleSet::regexError(std::string_view pattern) {
    return RegularExpression::compileError(pattern, /*caseInsensitive=*/true);
}

RuleSet::PatternCheck RuleSet::checkPattern(std::string_view pattern,
                                            const std::function<bool()>& abandoned) {
    auto expression = RegularExpression::compile(pattern, /*caseInsensitive=*/true);
    if (!expression) return {.error = regexError(pattern)};
    return {.error = std::nullopt, .slow = expression->runsAway(abandoned)};
}

}  // namespace kelto
