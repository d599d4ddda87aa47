#pragma once

#include <QObject>
#include <QTimer>

class QThreadPool;

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/project.h"
#include "core/project_rule.h"
#include "core/tracked_app.h"
#include "mainwindow/projects/rule_draft.h"
#include "mainwindow/projects/rule_preview.h"
#include "shell/kit/environment.h"

namespace kelto {

class AppDatabase;

// The rule editor: one rule's match mode and conditions, edited as drafts, with a preview of
// what the rule as it stands matches in the last 30 days. Nothing is written here: `save()`
// hands the rule and its conditions over. Patterns are compiled and tried on the pool (a long
// one takes a second to compile); previews run on a thread of their own, so that a slow
// pattern scanning a month of activity keeps no thread of the pool, and stop at the next
// segment once a newer run starts or the editor is gone.
class RuleEditorModel : public QObject {
    Q_OBJECT

public:
    struct State {
        RuleMatchMode matchMode = RuleMatchMode::all;
        std::vector<DraftCondition> drafts;
        // The newest check of each pattern draft's pattern.
        PatternNotes patterns;
        // The recorded apps (tombstones left out) by name, for the app choice; empty until read.
        std::vector<TrackedApp> apps;
        // None until the first computation ends; then the latest result.
        std::optional<RulePreview> preview;
        bool valid = false;
        bool canRemove = false;

        bool operator==(const State&) const = default;
    };

    // What the preview's computation takes; replaceable so tests can make one run slow.
    struct PreviewJob {
        ProjectRule rule;
        std::vector<RuleCondition> conditions;
        std::shared_ptr<const std::vector<PreviewSegment>> segments;
        std::string projectID;
        // Whether a newer run has started since or the editor is gone, so this one's result
        // will never show.
        std::function<bool()> superseded;
    };
    using Compute = std::function<RulePreview(const PreviewJob&)>;

    struct Options {
        std::chrono::milliseconds pause{200};
        Compute compute;
    };

    RuleEditorModel(AppDatabase& database, Project project, ProjectRule rule,
                    std::vector<RuleCondition> conditions, kit::Environment environment,
                    Options options, QObject* parent = nullptr);
    RuleEditorModel(AppDatabase& database, Project project, ProjectRule rule,
                    std::vector<RuleCondition> conditions, kit::Environment environment,
                    QObject* parent = nullptr);
    ~RuleEditorModel() override;

    const State& state() const { return state_; }
    const Project& project() const { return project_; }

    // Reads the apps and the segments of the last 30 days once; the first preview follows at
    // once, and none runs before.
    void load();

    void setMatchMode(RuleMatchMode mode);
    // Replaces the draft with the same id.
    void setDraft(const DraftCondition& draft);
    void addCondition();
    void removeCondition(const std::string& id);

    // The rule (only its match mode changed) and its conditions as they are to be stored.
    std::pair<ProjectRule, std::vector<RuleCondition>> result() const;

    // Previews started so far (computations, not pauses).
    int previewRuns() const { return previewRuns_; }
    // No pause is running and the newest computation has delivered.
    bool previewSettled() const { return !pause_.isActive() && delivered_ == generation_; }
    // Every pattern as it stands has its check in the state.
    bool patternsChecked() const { return checking_.empty(); }

signals:
    void changed();
    // A computation of the newest edits begins.
    void previewStarted();
    // The newest computation's result is in the state (after `changed`, which an unchanged
    // result does not send).
    void previewDelivered();

private:
    void publish(State next);
    void editsChanged(State next);
    void activityRead();
    void startPreview();
    // Starts a check of each pattern that has none under way or in `next`, and stops those of
    // patterns no longer there; `next.valid` follows.
    void checkPatterns(State& next);
    // A pattern the preview set aside on recent activity is slow, whatever its check found.
    static void noteSetAside(State& next);
    void patternChecked(const std::string& draftID, PatternNote note);
    QThreadPool& previewPool() const;

    AppDatabase& database_;
    Project project_;
    ProjectRule rule_;
    kit::Environment environment_;
    Options options_;
    QTimer pause_;
    std::shared_ptr<const std::vector<PreviewSegment>> segments_ =
        std::make_shared<const std::vector<PreviewSegment>>();
    bool read_ = false;
    std::uint64_t generation_ = 0;
    // `generation_` for the runs on the pool.
    std::shared_ptr<std::atomic<std::uint64_t>> newest_ =
        std::make_shared<std::atomic<std::uint64_t>>(0);
    std::uint64_t delivered_ = 0;
    // The checks under way, by draft id: the pattern and whether it is no longer wanted.
    struct Checking {
        std::string pattern;
        std::shared_ptr<std::atomic<bool>> abandoned;
    };
    std::map<std::string, Checking> checking_;
    int previewRuns_ = 0;
    State state_;
};

}  // namespace kelto
