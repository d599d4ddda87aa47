/*
 * Shows where a project's time went from a fixed pool of app rows and group rows made once in the
 * constructor; render only fills, shows or hides them. Open groups are remembered by key in
 * expanded_, and current_ maps each place to the group it shows. Because of this, a click and the
 * next render agree on which group is open even after the groups reorder. Item rows inside an open
 * group are rebuilt only where the items differ.
 */
#include "mainwindow/projects/project_detail_breakdown_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "mainwindow/timeline/context_item_row.h"
#include "shell/kit/app_icon_view.h"
#include "shell/kit/divider.h"
#include "shell/kit/elided_label.h"
#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/text_style.h"

namespace kelto {
namespace {

// Digits of equal width make the durations line up from row to row.
QLabel* durationLabel() {
    QLabel* label = kit::plainLabel(QString());
    label->setFont(kit::monospacedDigits(label->font()));
    kit::setSecondary(label);
    return label;
}

}  // namespace

// workspace_ is handed to each ContextItemRow that is made.
ProjectDetailBreakdownView::ProjectDetailBreakdownView(platform::Workspace* workspace,
                                                       QWidget* parent)
    : QWidget(parent), workspace_(workspace) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* heading = kit::plainLabel(kit::L("Where the Time Went"));
    kit::setTextStyle(heading, kit::TextStyle::headline);
    column->addWidget(heading);
    empty_ = kit::plainLabel(kit::L("No activity in this period."));
    kit::setSecondary(empty_);
    column->addWidget(empty_);

    // Everything below the heading sits in content_, so render can swap all of it for the empty
    // text in one step.
    content_ = new QWidget;
    auto* parts = new QVBoxLayout(content_);
    parts->setContentsMargins(0, 0, 0, 0);
    parts->setSpacing(12);
    auto* appList = new QVBoxLayout;
    appList->setSpacing(6);
    // The number of app rows is fixed at kShownApps; render hides the rows that have no data.
    for (AppRow& row : apps_) {
        row.widget = new QWidget;
        auto* line = new QHBoxLayout(row.widget);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        // The row starts with an empty app id until render sets a real one.
        row.icon = new kit::AppIconView(std::string(), 16);
        row.name = new kit::ElidedLabel;
        row.seconds = durationLabel();
        line->addWidget(row.icon);
        line->addWidget(row.name, 1);
        line->addWidget(row.seconds);
        appList->addWidget(row.widget);
    }
    parts->addLayout(appList);
    parts->addWidget(kit::divider());
    auto* groupList = new QVBoxLayout;
    groupList->setSpacing(6);
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        GroupRow& group = groups_[i];
        group.widget = new QWidget;
        auto* stack = new QVBoxLayout(group.widget);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        group.disclosure = new QToolButton;
        group.disclosure->setAutoRaise(true);
        group.disclosure->setArrowType(Qt::RightArrow);
        // Middle elision keeps both the start and the end of a long group label.
        group.label = new kit::ElidedLabel(Qt::ElideMiddle);
        group.seconds = durationLabel();
        line->addWidget(group.disclosure);
        line->addWidget(group.label, 1);
        line->addWidget(group.seconds);
        stack->addLayout(line);
        group.items = new QWidget;
        auto* items = new QVBoxLayout(group.items);
        // The 22-pixel indent places the items under the label, past the disclosure button.
        items->setContentsMargins(22, 0, 0, 0);
        items->setSpacing(6);
        group.items->hide();
        stack->addWidget(group.items);
        // The lambda captures the place i, not a group: a click acts on whatever group stands
        // there now, which setExpanded looks up in current_. isHidden gives the toggle.
        connect(group.disclosure, &QToolButton::clicked, this,
                [this, i] { setExpanded(i, groups_[i].items->isHidden()); });
        groupList->addWidget(group.widget);
    }
    parts->addLayout(groupList);
    column->addWidget(content_);
}

void ProjectDetailBreakdownView::render(const ProjectDetailModel::State& state) {
    empty_->setVisible(!state.hasActivity);
    content_->setVisible(state.hasActivity);
    for (std::size_t i = 0; i < apps_.size(); ++i) {
        // With 3 apps in the state, rows 0 to 2 are filled and every row from 3 on is hidden; apps
        // beyond the pool are not shown.
        const bool used = i < state.apps.size();
        apps_[i].widget->setVisible(used);
        if (!used) continue;
        const AppTimeRow& app = state.apps[i];
        apps_[i].icon->setAppID(app.appID);
        apps_[i].name->setFullText(kit::qtext(app.appName));
        apps_[i].seconds->setText(kit::format::duration(app.seconds));
    }
    std::vector<ContextGroup> shown;
    std::set<std::string> stillShown;
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        GroupRow& row = groups_[i];
        const bool used = i < state.groups.size();
        row.widget->setVisible(used);
        if (!used) {
            // An unused row is collapsed so that the next group to land in it does not show up
            // open.
            showExpanded(row, false);
            continue;
        }
        const auto& group = state.groups[i];
        row.label->setFullText(kit::qtext(group.label));
        row.seconds->setText(kit::format::duration(group.group.seconds));
        shown.push_back(group.group);
        // A group is known by its key: it stays open wherever it now stands.
        const bool open = expanded_.contains(group.group.id());
        if (open) stillShown.insert(group.group.id());
        showExpanded(row, open);
        // Items are rendered only while a group is open; a closed row keeps its old item rows, and
        // renderItems compares against them when the group is opened again.
        if (open) renderItems(row, group.group.items);
    }
    // Keys of groups no longer shown are dropped, so a group that leaves the list and later comes
    // back starts closed.
    expanded_ = std::move(stillShown);
    current_ = std::move(shown);
}

// For a place past current_, which is a hidden row, only the arrow and the visibility change and
// no key is stored.
void ProjectDetailBreakdownView::setExpanded(std::size_t index, bool expanded) {
    GroupRow& row = groups_.at(index);
    if (index < current_.size()) {
        if (expanded) {
            expanded_.insert(current_[index].id());
        } else {
            expanded_.erase(current_[index].id());
        }
    }
    showExpanded(row, expanded);
    if (expanded && index < current_.size()) renderItems(row, current_[index].items);
}

void ProjectDetailBreakdownView::showExpanded(GroupRow& row, bool expanded) {
    row.disclosure->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    row.items->setVisible(expanded);
}

void ProjectDetailBreakdownView::renderItems(GroupRow& group, const std::vector<ContextItem>& items) {
    // Nothing changes when the row already shows exactly these items.
    if (group.shown == items) return;
    // Rows of unchanged items stay (with their focus); the others are made anew.
    auto* layout = static_cast<QVBoxLayout*>(group.items->layout());
    std::vector<ContextItemRow*> kept;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Items are compared place by place, so one item inserted at the front makes every later
        // row new, because each one shifts by one place.
        if (i < group.rows.size() && group.rows[i]->item() == items[i]) {
            kept.push_back(group.rows[i]);
            continue;
        }
        auto* row = new ContextItemRow(items[i], workspace_);
        if (i < group.rows.size()) {
            // replaceWidget keeps the layout position before the old row is deleted.
            layout->replaceWidget(group.rows[i], row);
            delete group.rows[i];
        } else {
            layout->addWidget(row);
        }
        kept.push_back(row);
    }
    // Rows past the new count are deleted, and deleting a widget also takes it out of the layout.
    for (std::size_t i = items.size(); i < group.rows.size(); ++i) delete group.rows[i];
    group.rows = std::move(kept);
    group.shown = items;
}

// isHidden rather than isVisible, so the answer holds even while the view itself is not on screen.
bool ProjectDetailBreakdownView::showsEmptyText() const { return !empty_->isHidden(); }

std::vector<QString> ProjectDetailBreakdownView::appTexts() const {
    std::vector<QString> out;
    for (const AppRow& row : apps_) {
        if (!row.widget->isHidden()) out.push_back(row.name->fullText() + u' ' + row.seconds->text());
    }
    return out;
}

std::vector<QString> ProjectDetailBreakdownView::groupTexts() const {
    std::vector<QString> out;
    for (const GroupRow& row : groups_) {
        if (!row.widget->isHidden()) out.push_back(row.label->fullText() + u' ' + row.seconds->text());
    }
    return out;
}

// at() throws for a place beyond the pool of group rows.
const std::vector<ContextItemRow*>& ProjectDetailBreakdownView::itemRows(std::size_t group) const {
    return groups_.at(group).rows;
}

}  // namespace kelto
