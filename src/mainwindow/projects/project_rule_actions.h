#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/date.h"
#include "core/project.h"
#include "core/project_rule.h"
#include "core/rule_condition.h"
#include "core/rule_set.h"
#include "db/query.h"
#include "shell/kit/environment.h"

namespace kelto {

class AppDatabase;

// Where re-applying the rules to the last `days` days starts: today's start in the calendar,
// then whole 86 400-second steps back (across a clock change it is an hour off that day's
// midnight). None: all history.
std::optional<Date> reapplyStart(std::optional<int> days, Date now, const Calendar& calendar);

// A rule a re-apply could not decide on some segments, as the user reads it.
struct UndecidedRule {
    ProjectRule rule;
    std::vector<RuleCondition> conditions;
    std::string projectName;
    int segments = 0;
    bool operator==(const UndecidedRule&) const = default;
};
// Those of a re-apply's outcome, read in the caller's read; a rule or project gone since is
// left out.
std::vector<UndecidedRule> undecidedRules(db::Connection& db,
                                          const std::vector<RuleSet::Undecided>& undecided);
// What the end of a re-apply says of them: which rule, on how many segments, and that those
// kept their projects. Empty for none.
QString undecidedNotice(const std::vector<UndecidedRule>& rules);
// The same for a re-apply's outcome, read on the calling thread: not for the GUI thread.
QString undecidedNotice(AppDatabase& database, const std::vector<RuleSet::Undecided>& undecided);

// What the rules section of a project's detail does: add, edit, switch and delete rules and
// re-apply them to past activity. Store calls run on the pool; a failure goes to `onError`
// with the store's message. A re-apply reports to `owner` (the projects screen), so it runs to
// its end and clears the busy text even when the detail is gone; where it left segments
// undecided, its end also goes to `onNotice`.
class ProjectRuleActions : public QObject {
    Q_OBJECT

public:
    struct Callbacks {
        std::function<void(const std::optional<std::string>&)> onBusy;
        std::function<void(const std::string&)> onError;
        std::function<void(const QString&)> onNotice;
    };

    ProjectRuleActions(AppDatabase& database, Project project, kit::Environment environment,
                       Callbacks callbacks, QObject* owner, QObject* parent = nullptr);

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
    Callbacks callbacks_;
    QPointer<QObject> owner_;
};

}  // namespace kelto
