#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/activity_segment.h"
#include "core/project.h"
#include "core/project_rule.h"
#include "core/regular_expression.h"
#include "core/rule_condition.h"
#include "core/rule_pattern.h"
#include "core/rule_subject.h"

namespace kelto {

// The project and rule that matched a subject.
struct RuleMatch {
    std::string projectID;
    std::string ruleID;
    bool operator==(const RuleMatch&) const = default;
};

// The project a segment counts for and the rule that decided it (none for a manual project).
struct ProjectAssignment {
    std::optional<std::string> projectID;
    std::optional<std::string> ruleID;
    bool operator==(const ProjectAssignment&) const = default;
};

// The project rules of the active projects, compiled once and in evaluation order. Immutable
// after construction but for the patterns, each compiled on its first use: one instance (and its
// copies, which share the compiled patterns) may be matched from any number of threads at once.
//
// Matching is bounded per pattern and per subject. Each search of a pattern may take
// `RegularExpression::kSearchBudget` of the thread's CPU time (its compile, at its first use, is
// bounded by the pattern's length and charged to no search); a text on which it runs out is set
// aside (see RulePattern) and not searched again. All of a subject's matching, compiles included,
// ends within `kSubjectGuard` of wall time however starved the thread: patterns not searched by
// then are undecided. A pattern that cannot be searched to the end or is too long to be tried
// leaves its condition undecided, and a rule whose conditions cannot decide it is undecided,
// negated or not: its author's intent is unknown for that subject. A pattern that does not
// compile is decided: it never finds anything.
//
// An undecided rule leaves the subject undecided, whatever the rules after it say: the rule
// might have matched, and it comes first. Those rules are not tried.
class RuleSet {
public:
    // Wall time: the most a save waits for one subject's matching. A thread given a hundredth
    // of a core still gets a whole search's work in it.
    static constexpr std::chrono::seconds kSubjectGuard{4};

    struct CompiledCondition {
        RuleField field = RuleField::app;
        RuleOperator op = RuleOperator::equals;
        // The stored value normalised for its field.
        std::string value;
        bool negate = false;
        // Only for `matchesRegex`: the stored value, compiled on first use.
        std::shared_ptr<const RulePattern> regex;
        // `value` prepared for the case-insensitive operators and for `isUnder`.
        std::string key;
        std::string lowered;
    };

    struct CompiledRule {
        std::string id;
        std::string projectID;
        RuleMatchMode matchMode = RuleMatchMode::all;
        std::vector<CompiledCondition> conditions;
    };

    // Takes every row, tombstones included, and keeps what can apply. Never fails. Path values
    // are brought into home-relative form with the current home folder. A set that follows
    // `previous` takes over its compiled patterns of the same text, and what it logged.
    RuleSet(const std::vector<Project>& projects, const std::vector<ProjectRule>& rules,
            const std::vector<RuleCondition>& conditions, const RuleSet* previous = nullptr);
    static const RuleSet& empty();

    const std::vector<CompiledRule>& rules() const { return rules_; }
    // Live projects that are not archived, below no archived project and in no parent cycle.
    const std::unordered_set<std::string>& activeProjectIDs() const { return activeProjectIDs_; }
    // Every live project; valid targets of a manual assignment.
    const std::unordered_set<std::string>& projectIDs() const { return projectIDs_; }

    // What the rules make of a subject.
    struct Decision {
        // The first rule in evaluation order that matches; none when no rule does, or when
        // undecided.
        std::optional<RuleMatch> match;
        // Where undecided: the index in `rules()` of the first rule that could not be decided.
        std::optional<std::size_t> undecidedAt;
        bool undecided() const { return undecidedAt.has_value(); }
        bool operator==(const Decision&) const = default;
    };
    // A rule whose pattern runs out of time, is too long, or is cut off by the subject's guard,
    // is logged (category "rules") once.
    Decision decide(const RuleSubject& subject,
                    const SearchClock& clock = SearchClock::system()) const;
    // The first rule in evaluation order that matches; none when none does or when undecided.
    std::optional<RuleMatch> match(const RuleSubject& subject,
                                   const SearchClock& clock = SearchClock::system()) const {
        return decide(subject, clock).match;
    }
    // A manual project that is still live wins; otherwise the first matching rule decides. Where
    // the rules are undecided the segment keeps its `projectID` and `ruleID` while the rules could
    // still give them (no rule, or the undecided rule or one after it), and otherwise counts for
    // no project: a slow pattern never moves a segment to another rule.
    ProjectAssignment projectAssignment(const ActivitySegment& segment) const;

    // One condition's pattern in a scan of many subjects from one thread.
    struct PatternScan {
        // Made at the pattern's first search.
        std::unique_ptr<RegularExpression::Searcher> searcher;
        // Its searches in this scan, and how many of them ran out of time.
        int searches = 0;
        int ranOut = 0;
        // A preview's: not searched for the rest of the scan, undecided on every subject.
        bool setAside = false;
        // A walk's: the texts that ran out of a share of steps, by hash, each with the largest
        // such share. The engine takes the same steps on the same text, so a text is not
        // searched again within a share no larger: it would run out again.
        std::unordered_map<std::size_t, std::int32_t> ranOutOfSteps;
    };

    // The rules matched against many subjects in a row from one thread, whose answers are stored
    // (a walk over recorded activity); the set must outlive it. Each pattern's matcher is kept
    // from one subject to the next. A pattern is searched on every subject that reaches it; once
    // it has run out of time on three, each of its searches gets a share of the engine's steps
    // (some thirty where one subject in thirty runs away, one where nearly all do) instead of a
    // whole search's time, so that a history of distinct titles costs about a step a title.
    // A subject it answers within its share is decided; one on which it runs out is undecided
    // (and is not set aside: live matching, and other walks, still search it whole).
    class Walker {
    public:
        explicit Walker(const RuleSet& rules, const SearchClock& clock = SearchClock::system());
        ~Walker();
        Walker(const Walker&) = delete;
        Walker& operator=(const Walker&) = delete;

        const RuleSet& rules() const { return rules_; }
        // As the set's own, but with the walk's shares of time.
        Decision decide(const RuleSubject& subject);
        ProjectAssignment projectAssignment(const ActivitySegment& segment);

    private:
        const RuleSet& rules_;
        const SearchClock& clock_;
        // One per condition of each rule.
        std::vector<std::vector<PatternScan>> scans_;
    };

    // Whether one rule with these conditions matches, outside any rule set (rule previews).
    static bool matches(const ProjectRule& rule, const std::vector<RuleCondition>& conditions,
                        const RuleSubject& subject);
    // The same rule compiled once, for matching many subjects.
    static CompiledRule compile(const ProjectRule& rule, const std::vector<RuleCondition>& conditions);
    static bool matches(const CompiledRule& rule, const RuleSubject& subject);
    // One compiled rule matched against many subjects from one thread, each pattern's matcher
    // kept from one subject to the next. The rule must outlive it. For a look over many subjects
    // whose answers are shown, never stored (a rule's preview): a pattern that runs out of time
    // is set aside for the rest of the scan, undecided on every subject after it.
    class Scanner {
    public:
        explicit Scanner(const CompiledRule& rule);
        ~Scanner();
        Scanner(const Scanner&) = delete;
        Scanner& operator=(const Scanner&) = delete;
        bool matches(const RuleSubject& subject);
        // The patterns set aside so far, in the order of the conditions, each once.
        std::vector<std::string> setAside() const;

    private:
        const CompiledRule& rule_;
        // One per condition.
        std::vector<PatternScan> scans_;
    };
    // Why a pattern does not compile (case-insensitive), or no value when it does.
    static std::optional<std::string> regexError(std::string_view pattern);

    // What the rule editor says of a pattern.
    struct PatternCheck {
        // Why it does not compile (or is too long), as `regexError`.
        std::optional<std::string> error;
        // It compiles, but searches of a long subject made to be hard run out of time.
        bool slow = false;
        bool operator==(const PatternCheck&) const = default;
    };
    // Compiles the pattern and tries it: takes up to a fraction of a second, never on the GUI
    // thread. `abandoned` is asked between tries; once it says yes, `slow` is false.
    static PatternCheck checkPattern(std::string_view pattern,
                                     const std::function<bool()>& abandoned = {});

    // Rules already logged for a pattern, kept from one set to the next.
    class Reports;

private:
    // A manual project that is still live, if the segment has one.
    std::optional<ProjectAssignment> manualAssignment(const ActivitySegment& segment) const;
    // What the decision of the segment's subject gives it.
    ProjectAssignment assignment(const ActivitySegment& segment, const Decision& decision) const;

    std::vector<CompiledRule> rules_;
    std::shared_ptr<Reports> reports_;
    std::unordered_set<std::string> activeProjectIDs_;
    std::unordered_set<std::string> projectIDs_;
};

}  // namespace kelto
