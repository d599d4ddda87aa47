/*
 * Backs the rule editor with a State of drafts, pattern notes, apps and the latest preview, and
 * announces each change through `changed`. load reads the apps and the month's segments once on
 * the pool. Each edit goes through editsChanged, which restarts pattern checks on the pool,
 * publishes, and restarts the single-shot pause; when it fires, startPreview runs the preview on
 * its own lane. A generation number, mirrored in the shared atomic `newest_`, lets older preview
 * runs stop early and drops their results, while a per-draft abandoned flag does the same for
 * pattern checks. The destructor trips both, so no background work keeps running for a closed
 * editor.
 */
#include "mainwindow/projects/rule_editor_model.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <memory>

#include "core/activity_segment.h"
#include "db/query.h"
#include "shell/kit/publish.h"
#include "shell/kit/background_pool.h"
#include "shell/kit/run_in_background.h"
#include "storage/app_database.h"

namespace kelto {
namespace {

// load subtracts this many seconds from now to get the earliest start time it reads.
constexpr double kPreviewSeconds = 2'592'000;  // 30 days

// The columns of a recent segment that the preview reads.
struct RecentSegment {
    std::string appID;
    Date startedAt;
    Date endedAt;
    std::optional<ContextType> contextType;
    std::optional<std::string> contextValue;
    std::optional<std::string> contextDomain;
    std::optional<std::string> contextRoot;
    std::optional<std::string> windowTitle;
    std::optional<std::string> projectID;

    static constexpr auto fields() {
        using S = RecentSegment;
        // Each member paired with its name, for db::fetchAll to decode the selected rows into.
        return std::tuple{coding::field("appId", &S::appID),
                          coding::field("startedAt", &S::startedAt),
                          coding::field("endedAt", &S::endedAt),
                          coding::field("contextType", &S::contextType),
                          coding::field("contextValue", &S::contextValue),
                          coding::field("contextDomain", &S::contextDomain),
                          coding::field("contextRoot", &S::contextRoot),
                          coding::field("windowTitle", &S::windowTitle),
                          coding::field("projectId", &S::projectID)};
    }
};

// The row is taken by value so its strings can be moved; seconds is the span from start to end.
PreviewSegment previewSegment(RecentSegment row) {
    return {.subject = {.appID = std::move(row.appID),
                        .contextType = row.contextType,
                        .contextValue = std::move(row.contextValue),
                        .contextDomain = std::move(row.contextDomain),
                        .contextRoot = std::move(row.contextRoot),
                        .windowTitle = std::move(row.windowTitle)},
            .seconds = secondsBetween(row.startedAt, row.endedAt),
            .projectID = std::move(row.projectID)};
}

// `since` is in seconds since 1970; tombstoned segments are left out and rows come in no set
// order.
std::vector<PreviewSegment> readRecentSegments(db::Connection& db, double since) {
    std::vector<RecentSegment> rows = db::fetchAll<RecentSegment>(
        db,
        "SELECT app_id, started_at, ended_at, context_type, context_value, context_domain, "
        "context_root, window_title, project_id FROM activity_segment "
        "WHERE deleted = 0 AND started_at >= ?",
        since);
    std::vector<PreviewSegment> out;
    out.reserve(rows.size());
    for (RecentSegment& row : rows) out.push_back(previewSegment(std::move(row)));
    return out;
}

struct Recent {
    std::vector<TrackedApp> apps;
    std::vector<PreviewSegment> segments;
};

// The previews' own thread: a run of a slow pattern may scan for minutes, and the pool's few
// threads carry every screen's reads and writes. One at a time is enough, as a replaced run
// stops at its next segment.
QThreadPool& previewLane() {
    // Created on first use and never destroyed, so every rule editor shares this one lane.
    static QThreadPool* const lane = kit::newLane();
    return *lane;
}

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
        // With no compute given, the real preview runs over the job's fields and passes
        // `superseded` on so it can stop early.
        options_.compute = [](const PreviewJob& job) {
            return computeRulePreview(job.rule, job.conditions, *job.segments, job.projectID,
                                      job.superseded);
        };
    }
    // Each edit restarts the timer, so a preview starts only once the edits pause for the whole
    // interval.
    pause_.setSingleShot(true);
    pause_.setInterval(options_.pause);
    connect(&pause_, &QTimer::timeout, this, &RuleEditorModel::startPreview);

    State start;
    start.matchMode = rule_.matchMode;
    start.drafts = startingDrafts(conditions, environment_.now());
    start.canRemove = start.drafts.size() > 1;
    // Patterns already in the rule start their checks at once; state_ is set without publish, so
    // construction sends no `changed`.
    checkPatterns(start);
    state_ = std::move(start);
}

RuleEditorModel::~RuleEditorModel() {
    // No run is the newest any more: each stops at its next segment.
    newest_->store(0);
    // Each pattern check still running stops at its next poll of the flag.
    for (auto& [id, checking] : checking_) checking.abandoned->store(true);
}

void RuleEditorModel::load() {
    double since = secondsSince1970(environment_.now()) - kPreviewSeconds;
    // The background work captures only the database, not the model.
    AppDatabase* database = &database_;
    kit::runInBackground(
        this, environment_.threadPool(),
        [database, since] {
            return database->pool().read([&](db::Connection& db) {
                return Recent{
                    db::fetchAll<TrackedApp>(db, "SELECT * FROM app WHERE deleted = 0 ORDER BY name"),
                    readRecentSegments(db, since)};
            });
        },
        [this](Recent recent) {
            // Const and shared, so a running preview keeps the segments it started with alive on
            // its own.
            segments_ = std::make_shared<const std::vector<PreviewSegment>>(
                std::move(recent.segments));
            State next = state_;
            next.apps = std::move(recent.apps);
            publish(std::move(next));
            // On failure, activityRead runs as well: the segments stay the empty list set up in
            // the header, and the preview then runs over none.
            activityRead();
        },
        kit::Failure{.message = "Could not read recent activity for the rule preview",
                     .handler = [this](const std::string&) { activityRead(); }});
}

void RuleEditorModel::setMatchMode(RuleMatchMode mode) {
    State next = state_;
    next.matchMode = mode;
    editsChanged(std::move(next));
}

void RuleEditorModel::setDraft(const DraftCondition& draft) {
    State next = state_;
    for (auto& existing : next.drafts) {
        // Every draft with this id is replaced; an unknown id leaves the drafts as they were, so
        // the pause does not restart.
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
    // At least one draft always stays, matching canRemove.
    if (state_.drafts.size() <= 1) return;
    State next = state_;
    next.drafts = removingDraft(std::move(next.drafts), id);
    editsChanged(std::move(next));
}

std::pair<ProjectRule, std::vector<RuleCondition>> RuleEditorModel::result() const {
    // Built from the current drafts whether or not they are valid; the sheet checks `valid` before
    // it calls this.
    return {savedRule(rule_, state_.matchMode), ruleConditions(rule_, state_.drafts)};
}

void RuleEditorModel::editsChanged(State next) {
    // Checks run before publish, so the new drafts reach the view together with their notes and
    // validity in one `changed`.
    checkPatterns(next);
    next.canRemove = next.drafts.size() > 1;
    // Compared with state_ before it is replaced; a setDraft that changes nothing neither restarts
    // the pause nor starts a preview.
    bool inputChanged = next.matchMode != state_.matchMode || next.drafts != state_.drafts;
    publish(std::move(next));
    if (inputChanged) pause_.start();
}

void RuleEditorModel::activityRead() {
    read_ = true;
    // Edits made meanwhile already wait for their pause.
    if (!pause_.isActive()) startPreview();
}

void RuleEditorModel::startPreview() {
    // Nothing is previewed before the activity is read: "Checking recent activity…" stays
    // rather than a result over no segments.
    if (!read_) return;
    ++previewRuns_;
    auto [rule, conditions] = result();
    // First run is 1, the next 2; once `newest_` holds 2, run 1's `superseded` turns true and it
    // stops at its next segment.
    std::uint64_t generation = ++generation_;
    newest_->store(generation);
    // `superseded` holds its own reference to the counter, so it can still be called after the
    // model is gone.
    auto job = std::make_shared<PreviewJob>(PreviewJob{
        std::move(rule), std::move(conditions), segments_, project_.id,
        [newest = newest_, generation] { return newest->load() != generation; }});
    emit previewStarted();
    kit::runInBackground(
        this, previewPool(), [job, compute = options_.compute] { return compute(*job); },
        [this, generation](RulePreview preview) {
            // A slower run of older edits never covers the result of newer ones.
            if (generation != generation_) return;
            // previewSettled turns true once this equals generation_ and no pause is running.
            delivered_ = generation;
            State next = state_;
            next.preview = std::move(preview);
            // Notes are marked slow before publishing, so a set-aside pattern shows as slow in the
            // same update.
            noteSetAside(next);
            publish(std::move(next));
            // Sent for each delivered run, even when the new preview equals the old one and
            // `changed` stayed silent.
            emit previewDelivered();
        });
}

void RuleEditorModel::checkPatterns(State& next) {
    // Becomes checking_ at the end: only the checks listed here stay wanted.
    std::map<std::string, Checking> wanted;
    for (const DraftCondition& draft : next.drafts) {
        auto pattern = checkedPattern(draft);
        if (!pattern) {
            next.patterns.erase(draft.id);
            continue;
        }
        // A note for this very pattern is already in, so there is nothing to check.
        if (auto note = next.patterns.find(draft.id);
            note != next.patterns.end() && note->second.pattern == *pattern) {
            continue;
        }
        if (auto running = checking_.find(draft.id);
            running != checking_.end() && running->second.pattern == *pattern) {
            // The same pattern is already being checked; it is kept with its own flag, so it is
            // not abandoned below.
            wanted.insert(*running);
            continue;
        }
        // Typing "ab" then "abc" before the first check ends: "ab"'s check no longer matches, so a
        // new one starts here and the old flag is set below.
        auto abandoned = std::make_shared<std::atomic<bool>>(false);
        wanted.emplace(draft.id, Checking{*pattern, abandoned});
        auto done = [this, id = draft.id, pattern = *pattern](RuleSet::PatternCheck check) {
            patternChecked(id, {pattern, std::move(check)});
        };
        kit::runInBackground(
            this, environment_.threadPool(),
            [pattern = *pattern, abandoned] {
                return RuleSet::checkPattern(pattern, [abandoned] { return abandoned->load(); });
            },
            done,
            kit::Failure{.message = "Could not check a pattern",
                         .handler = [done](const std::string& error) {
                             // A failed check arrives as a note with an error, so the draft shows
                             // invalid instead of waiting forever.
                             done({.error = error});
                         }});
    }
    // Notes of removed drafts go, so a later draft can never pick up a stale note.
    std::erase_if(next.patterns, [&](const auto& note) {
        return std::ranges::none_of(next.drafts, [&](const DraftCondition& draft) {
            return draft.id == note.first;
        });
    });
    for (auto& [id, checking] : checking_) {
        auto kept = wanted.find(id);
        // A check is abandoned when its draft no longer wants one or a new check with a different
        // flag replaced it.
        if (kept == wanted.end() || kept->second.abandoned != checking.abandoned) {
            checking.abandoned->store(true);
        }
    }
    checking_ = std::move(wanted);
    next.valid = isValid(next.drafts, next.patterns);
}

void RuleEditorModel::patternChecked(const std::string& draftID, PatternNote note) {
    auto running = checking_.find(draftID);
    // A newer pattern of the draft is checked, or the draft is gone.
    if (running == checking_.end() || running->second.pattern != note.pattern) return;
    // Removing the entry lets patternsChecked report true once every wanted check has arrived.
    checking_.erase(running);
    State next = state_;
    next.patterns[draftID] = std::move(note);
    // A fresh check would otherwise clear the slow mark the latest preview gave this pattern.
    noteSetAside(next);
    next.valid = isValid(next.drafts, next.patterns);
    publish(std::move(next));
}

void RuleEditorModel::noteSetAside(State& next) {
    if (!next.preview) return;
    for (auto& [id, note] : next.patterns) {
        const auto& setAside = next.preview->setAside;
        // Only sets the mark; a pattern no longer set aside keeps it until its next check replaces
        // the note.
        if (std::ranges::find(setAside, note.pattern) != setAside.end()) note.check.slow = true;
    }
}

QThreadPool& RuleEditorModel::previewPool() const {
    // Tests and screenshots hand in a pool of their own and settle it.
    return environment_.pool ? *environment_.pool : previewLane();
}

void RuleEditorModel::publish(State next) {
    // `changed` is sent only when the next state differs from the current one.
    kit::publish(state_, std::move(next), [this] { emit changed(); });
}

}  // namespace kelto
