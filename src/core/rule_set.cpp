#include "core/rule_set.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ranges>
#include <span>
#include <unordered_map>

#include "core/home_directory.h"
#include "core/portable_path.h"
#include "core/text.h"

namespace kelto {
namespace {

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

RuleSet::CompiledCondition compile(const RuleCondition& condition, const std::string& home) {
    RuleSet::CompiledCondition out;
    out.field = condition.field;
    out.op = condition.op;
    out.value = normalized(condition.value, condition.field, home);
    out.negate = condition.negate;
    if (condition.op == RuleOperator::matchesRegex) {
        out.regex = RegularExpression::compile(condition.value, /*caseInsensitive=*/true);
    }
    out.key = text::matchKey(out.value);
    out.lowered = text::lowercased(out.value);
    return out;
}

std::vector<RuleSet::CompiledCondition> compileAll(const std::vector<const RuleCondition*>& live,
                                                   const std::string& home) {
    std::vector<RuleSet::CompiledCondition> out;
    out.reserve(live.size());
    for (const RuleCondition* c : live) out.push_back(compile(*c, home));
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

// A condition's searcher, when the match runs in a scan that keeps one per pattern.
using Searcher = RegularExpression::Searcher;

bool passes(SubjectKeys& keys, size_t i, const RuleSet::CompiledCondition& c, Searcher* searcher) {
    if (c.value.empty()) return false;
    switch (c.op) {
        case RuleOperator::equals:
            return keys.folded(c.field, i) == c.key;
        case RuleOperator::contains:
            return keyContains(keys.folded(c.field, i), c.key);
        case RuleOperator::startsWith: {
            const std::string& key = keys.folded(c.field, i);
            return startsWith(key, c.key) && endsOnCharacterBoundary(key, c.key.size());
        }
        case RuleOperator::endsWith:
            return endsWith(keys.folded(c.field, i), c.key);
        case RuleOperator::matchesRegex:
            if (searcher) return searcher->find(keys.values(c.field)[i]);
            return c.regex && c.regex->find(keys.values(c.field)[i]);
        case RuleOperator::isUnder:
            return isUnder(keys.lowered(c.field, i), c.lowered, c.field);
    }
    return false;
}

bool holds(const RuleSet::CompiledCondition& condition, SubjectKeys& keys, Searcher* searcher) {
    bool passed = false;
    const size_t count = keys.values(condition.field).size();
    for (size_t i = 0; i < count; ++i) {
        if (passes(keys, i, condition, searcher)) {
            passed = true;
            break;
        }
    }
    return passed != condition.negate;
}

// `searchers` is empty or has one entry per condition (null but for patterns).
bool ruleMatches(RuleMatchMode mode, const std::vector<RuleSet::CompiledCondition>& conditions,
                 SubjectKeys& keys, std::span<const std::unique_ptr<Searcher>> searchers = {}) {
    if (conditions.empty()) return false;
    auto holdsAt = [&](size_t i) {
        return holds(conditions[i], keys, searchers.empty() ? nullptr : searchers[i].get());
    };
    auto indexes = std::views::iota(size_t{0}, conditions.size());
    switch (mode) {
        case RuleMatchMode::all:
            return std::ranges::all_of(indexes, holdsAt);
        case RuleMatchMode::any:
            return std::ranges::any_of(indexes, holdsAt);
    }
    return false;
}

}  // namespace

RuleSet::RuleSet(const std::vector<Project>& projects, const std::vector<ProjectRule>& rules,
                 const std::vector<RuleCondition>& conditions) {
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
    rules_.reserve(kept.size());
    for (const ProjectRule* r : kept) {
        CompiledRule compiled{r->id, r->projectID, r->matchMode, {}};
        if (auto group = conditionsByRule.find(r->id); group != conditionsByRule.end()) {
            compiled.conditions = compileAll(group->second, home);
        }
        rules_.push_back(std::move(compiled));
    }
}

const RuleSet& RuleSet::empty() {
    static const RuleSet set({}, {}, {});
    return set;
}

std::optional<RuleMatch> RuleSet::match(const RuleSubject& subject) const {
    SubjectKeys keys(subject);
    for (const CompiledRule& rule : rules_) {
        if (ruleMatches(rule.matchMode, rule.conditions, keys)) {
            return RuleMatch{rule.projectID, rule.id};
        }
    }
    return std::nullopt;
}

ProjectAssignment RuleSet::projectAssignment(const ActivitySegment& segment) const {
    if (segment.manualProjectID && projectIDs_.contains(*segment.manualProjectID)) {
        return {segment.manualProjectID, std::nullopt};
    }
    if (auto m = match(RuleSubject::from(segment))) return {m->projectID, m->ruleID};
    return {};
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
    return {.id = rule.id,
            .projectID = rule.projectID,
            .matchMode = rule.matchMode,
            .conditions = compileAll(live, homeDirectory())};
}

bool RuleSet::matches(const CompiledRule& rule, const RuleSubject& subject) {
    SubjectKeys keys(subject);
    return ruleMatches(rule.matchMode, rule.conditions, keys);
}

RuleSet::Scanner::Scanner(const CompiledRule& rule) : rule_(rule) {
    searchers_.reserve(rule.conditions.size());
    for (const CompiledCondition& c : rule.conditions) {
        searchers_.push_back(c.regex ? std::make_unique<Searcher>(*c.regex) : nullptr);
    }
}

RuleSet::Scanner::~Scanner() = default;

bool RuleSet::Scanner::matches(const RuleSubject& subject) {
    SubjectKeys keys(subject);
    return ruleMatches(rule_.matchMode, rule_.conditions, keys, searchers_);
}

std::optional<std::string> RuleSet::regexError(std::string_view pattern) {
    return RegularExpression::compileError(pattern, /*caseInsensitive=*/true);
}

}  // namespace kelto
