#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>

#include "core/calendar.h"
#include "core/date.h"
#include "core/project.h"
#include "core/project_rule.h"
#include "core/rule_condition.h"
#include "shell/kit/environment.h"

namespace kelto {

class AppDatabase;
class PastActivityUpdates;

// Where re-applying the rules to the last `days` days starts: today's start in the calendar,
// then whole 86 400-second steps back (across a clock change it is an hour off that day's
// midnight). None: all history.
std::optional<Date> reapplyStart(std::optional<int> days, Date now, const Calendar& calendar);

// What the rules section of a project's detail does: add, edit, switch and delete rules and
// re-apply them to past activity. Store calls run on the pool; a failure goes to `onError`
// with the store's message. A re-apply runs as one of the program's past activity updates,
// which show it and its end wherever the user is; its failure goes to `onError` while `owner`
// (the projects screen, which outlives the detail) lives.
class ProjectRuleActions : public QObject {
    Q_OBJECT

public:
    using OnError = std::function<void(const std::string&)>;

    ProjectRuleActions(AppDatabase& database, Project project, kit::Environment environment,
                       PastActivityUpdates& pastActivity, OnError onError, QObject* owner,
                       QObject* parent = nullptr);

    // Reads the priority of a new rule; then `editRequested` with the unsaved rule.
    void addRule();
    void save(const ProjectRule& rule, const std::vector<RuleCondition>& conditions);
    void setEnabled(const ProjectRule& rule, bool enabled);
    void remove(const ProjectRule& rule);
    void reapply(std::optional<int> days);

signals:
    void editRequested(const ProjectRule& rule);
    // A save or a switch was stored: ask whether past activity follows.
    void reapplyOffered();
    // A change was not stored (after `onError`): what shows must be the stored state again.
    void writeFailed();

private:
    template <class Work>
    void write(Work work, std::function<void()> done);

    AppDatabase& database_;
    Project project_;
    kit::Environment environment_;
    PastActivityUpdates& pastActivity_;
    OnError onError_;
    QPointer<QObject> owner_;
};

}  // namespace kelto
