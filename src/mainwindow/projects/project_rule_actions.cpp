#include "mainwindow/projects/project_rule_actions.h"

#include <QStringList>

#include <algorithm>

#include "core/uuid_v7.h"
#include "mainwindow/projects/rule_presentation.h"
#include "projects/project_queries.h"
#include "projects/project_store.h"
#include "projects/rule_applier.h"
#include "shell/kit/bidi_isolate.h"
#include "shell/kit/localization.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/run_in_background.h"
#include "storage/app_database.h"

namespace kelto {
namespace {

constexpr int kReapplyBatch = 2000;
constexpr double kDaySeconds = 86'400;

}  // namespace

std::optional<Date> reapplyStart(std::optional<int> days, Date now, const Calendar& calendar) {
    if (!days) return std::nullopt;
    return calendar.startOfDay(now) - (*days - 1) * kDaySeconds;
}

std::vector<UndecidedRule> undecidedRules(db::Connection& db,
                                          const std::vector<RuleSet::Undecided>& undecided) {
    std::vector<UndecidedRule> out;
    const std::vector<Project> projects = ProjectQueries::liveProjects(db);
    for (const auto& u : undecided) {
        const auto project = std::ranges::find(projects, u.projectID, &Project::id);
        if (project == projects.end()) continue;
        ProjectRules rules = ProjectQueries::rules(db, u.projectID);
        const auto rule = std::ranges::find(rules.rules, u.ruleID, &ProjectRule::id);
        if (rule == rules.rules.end()) continue;
        out.push_back({*rule, std::move(rules.conditions[u.ruleID]), project->name, u.segments});
    }
    return out;
}

QString undecidedNotice(const std::vector<UndecidedRule>& rules) {
    QStringList said;
    for (const auto& u : rules) {
        said.push_back(kit::L(
            "The rule \u201C%@\u201D of \u201C%@\u201D could not be decided on %lld segments: its "
            "pattern takes too long on them. Those segments kept their projects.",
            RulePresentation::summary(u.rule, u.conditions, {}, RulePresentation::Values::isolated),
            kit::isolated(u.projectName, kit::kJoinedFieldLimit), u.segments));
    }
    return said.join(u"\n\n");
}

QString undecidedNotice(AppDatabase& database, const std::vector<RuleSet::Undecided>& undecided) {
    if (undecided.empty()) return {};
    return undecidedNotice(database.pool().read(
        [&](db::Connection& db) { return undecidedRules(db, undecided); }));
}

ProjectRuleActions::ProjectRuleActions(AppDatabase& database, Project project,
                                       kit::Environment environment, Callbacks callbacks,
                                       QObject* owner, QObject* parent)
    : QObject(parent),
      database_(database),
      project_(std::move(project)),
      environment_(std::move(environment)),
      callbacks_(std::move(callbacks)),
      owner_(owner) {}

template <class Work>
void ProjectRuleActions::write(Work work, std::function<void()> done) {
    kit::runInBackground(this, environment_.threadPool(), std::move(work), std::move(done),
                         kit::Failure{.message = "Could not change a project rule",
                                      .handler = [this](const std::string& error) {
                                          if (callbacks_.onError) {
                                              callbacks_.onError(error);
                                          }
                                          emit writeFailed();
                                      }});
}

void ProjectRuleActions::addRule() {
    AppDatabase* database = &database_;
    Date now = environment_.now();
    ProjectRule rule;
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
                     .handler = [onError = callbacks_.onError](const std::string& error) {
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
    write([database, rule] { ProjectStore(*database).deleteRule(rule); }, [] {});
}

void ProjectRuleActions::reapply(std::optional<int> days) {
    // The start is taken when the choice is made, not when the walk begins.
    auto since = reapplyStart(days, environment_.now(), environment_.calendar());
    auto onBusy = callbacks_.onBusy;
    auto onError = callbacks_.onError;
    if (onBusy) onBusy(kit::L("Updating past activity…").toStdString());
    QObject* receiver = owner_ ? owner_.data() : this;
    AppDatabase* database = &database_;
    kit::runInBackground(
        receiver, environment_.threadPool(),
        [database, since] {
            const auto outcome = RuleApplier::reapplyTelling(*database, since, kReapplyBatch);
            return undecidedNotice(*database, outcome.undecided);
        },
        [onBusy, onNotice = callbacks_.onNotice](const QString& notice) {
            if (onBusy) onBusy(std::nullopt);
            if (!notice.isEmpty() && onNotice) onNotice(notice);
        },
        kit::Failure{.message = "Could not apply the rules to past activity",
                     .handler = [onBusy, onError](const std::string& error) {
                         if (onError) onError(error);
                         if (onBusy) onBusy(std::nullopt);
                     }});
}

}  // namespace kelto
