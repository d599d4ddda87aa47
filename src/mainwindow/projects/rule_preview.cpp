/*
 * Works out what a rule being edited would match among recent segments, then turns that result
 * into the preview box's localized lines. computeRulePreview compiles the rule from its non-empty
 * conditions and runs one scanner over the segments. It totals the matches, their seconds and
 * those stored in another project, and ranks labels by matched time to pick the examples. The
 * scanner's set-aside patterns and undecided count are read only after the loop. The
 * RulePreviewText functions read a finished RulePreview; the optional lines return nullopt when
 * they have nothing to say.
 */
#include "mainwindow/projects/rule_preview.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "core/rule_set.h"
#include "core/rule_subject.h"
#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"

namespace kelto {

RulePreview computeRulePreview(const ProjectRule& rule, const std::vector<RuleCondition>& conditions,
                               const std::vector<PreviewSegment>& segments,
                               const std::string& projectID,
                               const std::function<bool()>& abandoned) {
    std::vector<RuleCondition> used;
    std::ranges::copy_if(conditions, std::back_inserter(used),
                         [](const RuleCondition& c) { return !c.value.empty(); });
    RulePreview preview;
    // With every condition empty, nothing is compiled and the all-zero preview with no examples
    // comes back.
    if (used.empty()) return preview;
    const RuleSet::CompiledRule compiled = RuleSet::compile(rule, used);
    // One scanner serves the whole run, so a pattern set aside on one segment stays aside for the
    // segments after it.
    RuleSet::Scanner scanner(compiled);
    // Keys are views into the segments' subjects, so this map is only valid while `segments`
    // lives; they become owned strings when copied into `examples`.
    std::map<std::string_view, double> secondsByLabel;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // Asked at every segment: one segment of a slow pattern takes tens of milliseconds.
        if (abandoned && abandoned()) break;
        const PreviewSegment& segment = segments[i];
        const RuleSubject& subject = segment.subject;
        if (!scanner.matches(subject)) continue;
        ++preview.matchCount;
        preview.seconds += segment.seconds;
        // A segment with no stored project does not count as elsewhere, and neither does one
        // stored in `projectID`.
        if (segment.projectID && *segment.projectID != projectID) ++preview.elsewhere;
        // Context value first, then window title, then app id. A subject with a title and an app
        // id but no context value is filed under its title. A subject with none of the three is
        // filed under the empty label.
        const std::string_view label = subject.contextValue  ? *subject.contextValue
                                       : subject.windowTitle ? *subject.windowTitle
                                       : subject.appID       ? *subject.appID
                                                             : std::string_view();
        secondsByLabel[label] += segment.seconds;
    }
    // Read after the loop, so an abandoned run reports only what the segments already seen set
    // aside or left undecided.
    preview.setAside = scanner.setAside();
    preview.undecided = scanner.undecided();
    std::vector<std::pair<std::string_view, double>> ranked(secondsByLabel.begin(),
                                                            secondsByLabel.end());
    // Equal totals keep the labels' byte order, so the examples do not shuffle between runs.
    std::ranges::stable_sort(ranked, std::ranges::greater{},
                             &std::pair<std::string_view, double>::second);
    // With seven labels only the five largest totals are kept; with three, all three are kept.
    for (std::size_t i = 0; i < ranked.size() && i < 5; ++i) {
        preview.examples.emplace_back(ranked[i].first);
    }
    return preview;
}

namespace RulePreviewText {

QString checking() {
    return kit::L("Checking recent activity…");
}

QString mainLine(const RulePreview& preview) {
    // Reads only matchCount and seconds; the period named in the text is not checked here.
    if (preview.matchCount == 0) return kit::L("Matches nothing in the last 30 days.");
    return kit::L("Matches %lld segments, %@, in the last 30 days.", preview.matchCount,
                  kit::format::duration(preview.seconds));
}

std::optional<QString> elsewhereLine(const RulePreview& preview) {
    if (preview.elsewhere < 1) return std::nullopt;
    return kit::L("%lld of these are currently in other projects. Rules higher in the order, and "
                  "manual assignments, still take precedence.",
                  preview.elsewhere);
}

std::optional<QString> undecidedLine(const RulePreview& preview) {
    if (preview.undecided < 1) return std::nullopt;
    return kit::L("Segments the rule could not decide: %lld (its pattern takes too long on them, "
                  "or they are too long for it). They are not counted above.",
                  preview.undecided);
}

std::optional<QString> calendarNote(const std::vector<DraftCondition>& drafts) {
    // Looks at the drafts, not at the conditions the preview used, so a calendar condition with an
    // empty value still brings up the note.
    bool any = std::ranges::any_of(drafts, [](const DraftCondition& d) {
        return d.field == RuleField::calendarEventTitle;
    });
    if (!any) return std::nullopt;
    return kit::L(
        "Calendar event conditions match meetings in your calendar, not tracked activity. Use a "
        "rule with only calendar conditions, and turn on \u201CCount meetings toward projects\u201D "
        "in Calendar settings to add the meetings to this project's totals.");
}

}  // namespace RulePreviewText
}  // namespace kelto
