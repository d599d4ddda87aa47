#pragma once

#include <QWidget>

#include <vector>

#include "core/ignore_rule.h"
#include "core/schedule.h"
#include "settings/ignore_rule_presentation.h"

class QCheckBox;
class QComboBox;
class QStackedWidget;

namespace kelto {

namespace kit {
class AppIconView;
class ElidedLabel;
}

// One ignore rule: its icon, title and subtitle, the "When" choice of schedule, the
// "Enabled" switch and "Remove". It always shows the rule it was given; a change is handed
// back as an edited copy and shows once the pane has stored it.
class IgnoreRuleRow : public QWidget {
    Q_OBJECT
public:
    explicit IgnoreRuleRow(QWidget* parent = nullptr);

    void setRule(const IgnoreRule& rule, const IgnoreRuleText& text,
                 const std::vector<Schedule>& schedules);
    const IgnoreRule& rule() const { return rule_; }

signals:
    void ruleChanged(const IgnoreRule& rule);
    void removeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IgnoreRule rule_;
    std::vector<Schedule> schedules_;
    QStackedWidget* icon_ = nullptr;
    kit::AppIconView* appIcon_ = nullptr;
    QWidget* symbolIcon_ = nullptr;
    kit::ElidedLabel* title_ = nullptr;
    kit::ElidedLabel* subtitle_ = nullptr;
    QComboBox* when_ = nullptr;
    QCheckBox* enabled_ = nullptr;
};

}  // namespace kelto
