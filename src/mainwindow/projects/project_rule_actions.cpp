/*
 * Runs the rule changes for one project on the environment's thread pool and reports the outcome
 * through signals. addRule fetches a priority in the background and then emits editRequested with
 * an unsaved rule. save and setEnabled emit reapplyOffered once written, while remove emits
 * nothing on success. Failed writes call onError_ and emit writeFailed. reapply walks past
 * activity through PastActivityUpdates, tied to owner_ when one is given and to this otherwise.
 */
#include "mainwindow/projects/project_rule_actions.h"

#include "core/uuid_v7.h"
#include "mainwindow/projects/undecided_notice.h"
#include "projects/project_store.h"
#include "projects/rule_applier.h"
#include "shell/kit/run_in_background.h"
#include "shell/past_activity_updates.h"
#include "storage/app_database.h"

namespace kelto {
namespace {

constexpr int kReapplyBatch = 2000;
constexpr double kDaySeconds = 86'400;

}  // namespace

// No days means no start, so the walk covers all history. Example: days = 1 gives the start of
// today, and days = 7 gives the start of today minus 6 × 86,400 seconds. These are fixed-length
// days, not calendar days.
std::optional<Date> reapplyStart(std::optional<int> days, Date now, const Calendar& calendar) {
    if (!days) return std::nullopt;
    return calendar.startOfDay(now) - (*days - 1) * kDaySeconds;
}

ProjectRuleActions::ProjectRuleActions(AppDatabase& database, Project project,
                                       kit::Environment environment,
                                       PastActivityUpdates& pastActivity, OnError onError,
                                       QObject* owner, QObject* parent)
    : QObject(parent),
      database_(database),
      project_(std::move(project)),
      environment_(std::move(environment)),
      pastActivity_(pastActivity),
      onError_(std::move(onError)),
      owner_(owner) {}

template <class Work>
void ProjectRuleActions::write(Work work, std::function<void()> done) {
    // The shared path for writes. Its failure handler calls onError_ when it is set and always
    // emits writeFailed.
    kit::runInBackground(this, environment_.threadPool(), std::move(work), std::move(done),
                         kit::Failure{.message = "Could not change a project rule",
                                      .handler = [this](const std::string& error) {
                                          if (onError_) onError_(error);
                                          emit writeFailed();
                                      }});
}

void ProjectRuleActions::addRule() {
    AppDatabase* database = &database_;
    Date now = environment_.now();
    ProjectRule rule;
    // The id is made from the current time. The priority is filled in once the background lookup
    // returns.
    rule.id = KeltoID::make(now);
    rule.projectID = project_.id;
    rule.enabled = true;
    rule.matchMode = RuleMatchMode::all;
    rule.createdAt = now;
    kit::runInBackground(
        this, environment_.threadPool(),
        [database, projectID = project_.id] {
            return ProjectStore(*database).priorityForNewRule(projectID);
        },
        [this, rule](double priority) mutable {
            rule.priority = priority;
            emit editRequested(rule);
        },
        kit::Failure{.message = "Could not place a new rule",
                     .handler = [onError = onError_](const std::string& error) {
                         if (onError) onError(error);
                     }});
}

void ProjectRuleActions::save(const ProjectRule& rule,
                              const std::vector<RuleCondition>& conditions) {
    AppDatabase* database = &database_;
    write([database, rule, conditions] { ProjectStore(*database).saveRule(rule, conditions); },
          [this] { emit reapplyOffered(); });
}

void ProjectRuleActions::setEnabled(const ProjectRule& rule, bool enabled) {
    AppDatabase* database = &database_;
    write([database, rule, enabled] { ProjectStore(*database).setRuleEnabled(rule, enabled); },
          [this] { emit reapplyOffered(); });
}

void ProjectRuleActions::remove(const ProjectRule& rule) {
    AppDatabase* database = &database_;
    // Removing a rule offers no reapply.
    write([database, rule] { ProjectStore(*database).deleteRule(rule); }, [] {});
}

void ProjectRuleActions::reapply(std::optional<int> days) {
    // The start is taken when the choice is made, not when the walk begins.
    auto since = reapplyStart(days, environment_.now(), environment_.calendar());
    AppDatabase* database = &database_;
    pastActivity_.run(
        owner_ ? owner_.data() : this, environment_.threadPool(),
        [database, since] {
            // The walk runs in batches of kReapplyBatch. Its undecided count becomes the notice
            // that is passed on as the result.
            const auto outcome = RuleApplier::reapplyTelling(*database, since, kReapplyBatch);
            return Walked<>{.notice = undecidedNotice(*database, outcome.undecided)};
        },
        [](std::monostate) {},
        kit::Failure{.message = "Could not apply the rules to past activity",
                     .handler = onError_});
}

}  // namespace kelto
