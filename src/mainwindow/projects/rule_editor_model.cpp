#include "mainwindow/projects/rule_editor_model.h"

#include <memory>

#include "db/query.h"
#include "shell/kit/publish.h"
#include "shell/kit/run_in_background.h"
#include "storage/app_database.h"

namespace kelto {
namespace {

constexpr double kPreviewSeconds = 2'592'000;  // 30 days

struct Recent {
    std::vector<TrackedApp> apps;
    std::vector<ActivitySegment> segments;
};

}  // namespace

RuleEditorModel::RuleEditorModel(AppDatabase& database, Project project, ProjectRule rule,
                                 std::vector<RuleCondition> conditions,
                                 kit::Environment environment, QObject* parent)
    : RuleEditorModel(database, std::move(project), std::move(rule), std::move(conditions),
                      std::move(environment), Options{}, parent) {}

RuleEditorModel::RuleEditorModel(AppDatabase& database, Project project, ProjectRule rule,
                                 std::vector<RuleCondition> conditions,
                                 kit::Environment environment, Options options, QObject* parent)
    : QObject(parent),
      database_(database),
      project_(std::move(project)),
      rule_(std::move(rule)),
      environment_(std::move(environment)),
      options_(std::move(options)) {
    if (!options_.compute) {
        options_.compute = [](const PreviewJob& job) {
            return computeRulePreview(job.rule, job.conditions, *job.segments, job.projectID);
        };
    }
    pause_.setSingleShot(true);
    pause_.setInterval(options_.pause);
    connect(&pause_, &QTimer::timeout, this, &RuleEditorModel::startPreview);

    State start;
    start.matchMode = rule_.matchMode;
    start.drafts = startingDrafts(conditions, environment_.now());
    start.valid = isValid(start.drafts);
    start.canRemove = start.drafts.size() > 1;
    state_ = std::move(start);
    pause_.start();
}

void RuleEditorModel::load() {
    double since = secondsSince1970(environment_.now()) - kPreviewSeconds;
    AppDatabase* database = &database_;
    kit::runInBackground(
        this, environment_.threadPool(),
        [database, since] {
            return database->pool().read([&](db::Connection& db) {
                return Recent{
                    db::fetchAll<TrackedApp>(db, "SELECT * FROM app WHERE deleted = 0 ORDER BY name"),
                    db::fetchAll<ActivitySegment>(
                        db, "SELECT * FROM activity_segment WHERE deleted = 0 AND started_at >= ?",
                        since)};
            });
        },
        [this](Recent recent) {
            segments_ = std::make_shared<const std::vector<ActivitySegment>>(
                std::move(recent.segments));
            State next = state_;
            next.apps = std::move(recent.apps);
            publish(std::move(next));
            pause_.start();
        },
        kit::Failure{.message = "Could not read recent activity for the rule preview",
                     .handler = [this](const std::string&) {
                         segments_ = std::make_shared<const std::vector<ActivitySegment>>();
                         pause_.start();
                     }});
}

void RuleEditorModel::setMatchMode(RuleMatchMode mode) {
    State next = state_;
    next.matchMode = mode;
    editsChanged(std::move(next));
}

void RuleEditorModel::setDraft(const DraftCondition& draft) {
    State next = state_;
    for (auto& existing : next.drafts) {
        if (existing.id == draft.id) existing = draft;
    }
    editsChanged(std::move(next));
}

void RuleEditorModel::addCondition() {
    State next = state_;
    next.drafts.push_back(DraftCondition::make(environment_.now()));
    editsChanged(std::move(next));
}

void RuleEditorModel::removeCondition(const std::string& id) {
    if (state_.drafts.size() <= 1) return;
    State next = state_;
    next.drafts = removingDraft(std::move(next.drafts), id);
    editsChanged(std::move(next));
}

std::pair<ProjectRule, std::vector<RuleCondition>> RuleEditorModel::result() const {
    return {savedRule(rule_, state_.matchMode), ruleConditions(rule_, state_.drafts)};
}

void RuleEditorModel::editsChanged(State next) {
    next.valid = isValid(next.drafts);
    next.canRemove = next.drafts.size() > 1;
    bool inputChanged = next.matchMode != state_.matchMode || next.drafts != state_.drafts;
    publish(std::move(next));
    if (inputChanged) pause_.start();
}

void RuleEditorModel::startPreview() {
    ++previewRuns_;
    auto [rule, conditions] = result();
    auto job = std::make_shared<PreviewJob>(
        PreviewJob{std::move(rule), std::move(conditions), segments_, project_.id});
    std::uint64_t generation = ++generation_;
    emit previewStarted();
    kit::runInBackground(
        this, environment_.threadPool(), [job, compute = options_.compute] { return compute(*job); },
        [this, generation](RulePreview preview) {
            // A slower run of older edits never covers the result of newer ones.
            if (generation != generation_) return;
            delivered_ = generation;
            State next = state_;
            next.preview = std::move(preview);
            publish(std::move(next));
            emit previewDelivered();
        });
}

void RuleEditorModel::publish(State next) {
    kit::publish(state_, std::move(next), [this] { emit changed(); });
}

}  // namespace kelto
