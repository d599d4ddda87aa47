/*
 * Turns the segments a re-apply could not decide into text for the user. undecidedRules looks up
 * each entry's live project and rule in the caller's connection, skips entries whose project or
 * rule is gone, and packs the name, rule, conditions and counts into an UndecidedRule.
 * undecidedNotice writes one paragraph per rule: why() followed by outcome(). The AppDatabase
 * overload skips the database read when the list is empty.
 */
#include "mainwindow/projects/undecided_notice.h"

#include <QStringList>

#include <algorithm>

#include "mainwindow/projects/rule_presentation.h"
#include "projects/project_queries.h"
#include "shell/kit/bidi_isolate.h"
#include "shell/kit/localization.h"
#include "storage/app_database.h"

namespace kelto {
namespace {

// Which rule, on how many segments, and why it could not decide them.
QString why(const UndecidedRule& u) {
    // No drafts are passed. Values come back isolated, so right-to-left text inside the quotes
    // does not reorder the sentence.
    const QString rule =
        RulePresentation::summary(u.rule, u.conditions, {}, RulePresentation::Values::isolated);
    const QString project = kit::isolated(u.projectName, kit::kJoinedFieldLimit);
    // Chooses one of three sentences by tooLong: none, all, or part of the segments. With 10
    // segments and tooLong 3, the pattern "takes too long on 7 of them, and 3 have a text too
    // long".
    if (u.tooLong <= 0) {
        return kit::L(
            "The rule \u201C%@\u201D of \u201C%@\u201D could not be decided on %lld "
            "segments: its pattern takes too long on them.",
            rule, project, u.segments);
    }
    if (u.tooLong >= u.segments) {
        return kit::L(
            "The rule \u201C%@\u201D of \u201C%@\u201D could not be decided on %lld "
            "segments: their text is too long for the pattern to search whole.",
            rule, project, u.segments);
    }
    return kit::L(
        "The rule \u201C%@\u201D of \u201C%@\u201D could not be decided on %lld "
        "segments: its pattern takes too long on %lld of them, and %lld have a text "
        "too long for it to search whole.",
        rule, project, u.segments, u.segments - u.tooLong, u.tooLong);
}

// What became of them.
QString outcome(const UndecidedRule& u) {
    // The same three-way split for withoutProject. With 10 segments and 4 without a project: "6 of
    // them kept their projects; 4 were left with no project".
    if (u.withoutProject <= 0) {
        return kit::L("Those %lld segments kept their projects.", u.segments);
    }
    if (u.withoutProject >= u.segments) {
        return kit::L(
            "Those %lld segments were left with no project: the rule that gave them "
            "theirs no longer applies to them.",
            u.segments);
    }
    return kit::L(
        "%lld of them kept their projects; %lld were left with no project, as the rule "
        "that gave them theirs no longer applies to them.",
        u.segments - u.withoutProject, u.withoutProject);
}

}  // namespace

std::vector<UndecidedRule> undecidedRules(db::Connection& db,
                                          const std::vector<RuleSet::Undecided>& undecided) {
    std::vector<UndecidedRule> out;
    const std::vector<Project> projects = ProjectQueries::liveProjects(db);
    for (const auto& u : undecided) {
        // Only live projects count; an entry whose project is not among them is skipped before its
        // rules are read.
        const auto project = std::ranges::find(projects, u.projectID, &Project::id);
        if (project == projects.end()) continue;
        // Rules are read again for each entry, even when two entries share a project.
        ProjectRules rules = ProjectQueries::rules(db, u.projectID);
        const auto rule = std::ranges::find(rules.rules, u.ruleID, &ProjectRule::id);
        if (rule == rules.rules.end()) continue;
        // `rules` is a fresh local on each pass, so moving its conditions out affects nothing
        // after this line.
        out.push_back({*rule, std::move(rules.conditions[u.ruleID]), project->name, u.segments,
                       u.withoutProject, u.tooLong});
    }
    return out;
}

QString undecidedNotice(const std::vector<UndecidedRule>& rules) {
    QStringList said;
    for (const auto& u : rules) said.push_back(why(u) + u' ' + outcome(u));
    // A single rule gives one paragraph with no separator; an empty list gives an empty string.
    return said.join(u"\n\n");
}

QString undecidedNotice(AppDatabase& database, const std::vector<RuleSet::Undecided>& undecided) {
    if (undecided.empty()) return {};
    return undecidedNotice(
        database.pool().read([&](db::Connection& db) { return undecidedRules(db, undecided); }));
}

}  // namespace kelto
