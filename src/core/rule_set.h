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
// `RegularExpression::kSearchSteps` of the engine's steps (a pattern with back-references fewer
// on a long subject); live matching
// also gives it no more than `kSearchBudget` of the thread's CPU time (its compile, at its first
// use, is charged to no search). A text on which it runs out is set aside (see RulePattern) and
// not searched again. All of a subject's live matching, compiles included, ends within
// `kSubjectGuard` of wall time however starved the thread: patterns not searched by then are
// undecided. A walk over recorded activity (Walker) counts steps only: its answer depends on the
// rules and the subject alone. It decides every subject live matching decides, but for patterns
// the rule editor calls too slow, which it gives fewer steps (RulePattern::walkSteps): a subject
// it cannot decide keeps what live matching gave it.
//
// A pattern that cannot be searched to the end or is too long to be tried leaves its condition
// undecided, and a rule whose conditions cannot decide it is undecided, negated or not: its
// author's intent is unknown for that subject. A pattern that does not compile is decided: it
// never finds anything.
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

    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };

    // One condition's pattern in a scan of many subjects from one thread.
    struct PatternScan {
        // Made at the pattern's first search.
        std::unique_ptr<RegularExpression::Searcher> searcher;
        // A preview's: not searched for the rest of the scan, undecided on every subject.
        bool setAside = false;
        // A walk's: the answers of the texts whose search took a step or more, so that a
        // history's repeated titles are searched once.
        struct Answer {
            RegularExpression::Outcome outcome = RegularExpression::Outcome::noMatch;
            // `stopped` where the text is too long for the pattern to search whole; else it ran
            // out of steps.
            bool tooLong = false;
        };
        std::unordered_map<std::string, Answer, TextHash, std::equal_to<>> answers;
        // The bytes of the texts in `answers`.
        std::size_t answeredBytes = 0;
        // A walk's: keys of the texts it newly found undecidable, not yet taken.
        std::vector<std::uint64_t> undecidable;
    };

    // A text on which a walk's search of a pattern ran out of its steps, by its key
    // (RulePattern::textKey).
    struct UndecidableText {
        std::string pattern;
        std::uint64_t key = 0;
        bool operator==(const UndecidableText&) const = default;
    };

    // The segments a walk left undecided at one rule.
    struct Undecided {
        std::string ruleID;
        std::string projectID;
        int segments = 0;
        // Of `segments`, those that had a project no rule could still give them and were left
        // with none; the others kept what they had.
        int withoutProject = 0;
        // Of `segments`, those whose text is too long for the pattern to search whole (a
        // pattern with back-references); the others ran out of steps.
        int tooLong = 0;
        bool operator==(const Undecided&) const = default;
    };

    // The rules matched against many subjects in a row from one thread, whose answers are stored
    // (a walk over recorded activity); the set must outlive it. Each pattern's matcher is kept
    // from one subject to the next. Its searches are bounded by the engine's steps alone, the
    // same for every subject of a pattern (RulePattern::walkSteps): the answer for a subject
    // never depends on the machine's load nor on the subjects before it. A subject on which a
    // pattern runs out of steps is undecided, and the pattern remembers it: no later walk
    // searches it again.
    class Walker {
    public:
        // `clock` is what its matching is given; a walk's searches never read it, so that no
        // clock moves an answer.
        explicit Walker(const RuleSet& rules, const SearchClock& clock = SearchClock::system());
        ~Walker();
        Walker(const Walker&) = delete;
        Walker& operator=(const Walker&) = delete;

        const RuleSet& rules() const { return rules_; }
        // As the set's own, but counted in steps only.
        Decision decide(const RuleSubject& subject);
        ProjectAssignment projectAssignment(const ActivitySegment& segment);
        // The rules at which its `projectAssignment` left segments undecided, in evaluation
        // order.
        std::vector<Undecided> undecided() const;
        // The texts it found undecidable since the last call, for an unfinished walk to keep.
        std::vector<UndecidableText> takeUndecidable();
        // Takes those a walk before found, for the patterns of these rules (others are
        // ignored): they are not searched again.
        void rememberUndecidable(const std::vector<UndecidableText>& texts);

    private:
        const RuleSet& rules_;
        const SearchClock& clock_;
        // One per condition of each rule.
        std::vector<std::vector<PatternScan>> scans_;
        // Segments left undecided, per rule (ids left empty).
        std::vector<Undecided> undecided_;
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
        // False also where the rule could not be decided.
        bool matches(const RuleSubject& subject);
        // The patterns set aside so far, in the order of the conditions, each once.
        std::vector<std::string> setAside() const;
        // How many subjects so far the rule could not decide.
        int undecided() const { return undecided_; }

    private:
        const CompiledRule& rule_;
        // One per condition.
        std::vector<PatternScan> scans_;
        int undecided_ = 0;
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
