#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/project_rule.h"
#include "core/rule_condition.h"
#include "core/rule_subject.h"
#include "mainwindow/projects/rule_draft.h"

namespace kelto {

// What a rule being edited would match among recent activity.
struct RulePreview {
    int matchCount = 0;
    double seconds = 0;
    // The labels with the most matched time, largest first; at most five.
    std::vector<std::string> examples;
    // Matched segments whose stored project is another project.
    int elsewhere = 0;
    // Patterns that ran out of time on a segment and were set aside for the rest of the run:
    // their conditions decided nothing there.
    std::vector<std::string> setAside;
    // Segments the rule could not decide (not counted among the matches).
    int undecided = 0;

    bool operator==(const RulePreview&) const = default;
};

// A recent segment as the preview weighs it, made once when the segments are read: what rules
// look at, its length and the project it is stored in.
struct PreviewSegment {
    RuleSubject subject;
    double seconds = 0;
    std::optional<std::string> projectID;
};

// The rule with its conditions, whatever its order, enabled flag or manual assignments, over the
// segments. Conditions with an empty value are left out; with none left nothing matches.
// `abandoned` is asked before each segment: once it says yes, the scan stops and what it
// returns counts only the segments seen.
RulePreview computeRulePreview(const ProjectRule& rule, const std::vector<RuleCondition>& conditions,
                               const std::vector<PreviewSegment>& segments,
                               const std::string& projectID,
                               const std::function<bool()>& abandoned = {});

// The preview box's lines.
namespace RulePreviewText {
// "Checking recent activity…" before the first result.
QString checking();
QString mainLine(const RulePreview& preview);
// None when no match is in another project.
std::optional<QString> elsewhereLine(const RulePreview& preview);
// None when the rule decided every segment.
std::optional<QString> undecidedLine(const RulePreview& preview);
// None unless some condition looks at the calendar event title.
std::optional<QString> calendarNote(const std::vector<DraftCondition>& drafts);
}  // namespace RulePreviewText

}  // namespace kelto
