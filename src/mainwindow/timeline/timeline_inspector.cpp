/*
 * Shows the timeline selection's summary in a side panel whose widgets are all built once, in the
 * constructor. `render` updates them in place by switching visibility and setting texts, and skips
 * a summary equal to the one already shown. `refreshTimes` formats the Time row from that stored
 * summary, so it can run again on its own when the calendar changes. `renderContexts` keeps every
 * row whose context item is unchanged and makes or deletes only the others. The buttons read
 * `actions_` when clicked, so `setActions` may come after construction.
 */
#include "mainwindow/timeline/timeline_inspector.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "mainwindow/timeline/context_item_row.h"
#include "mainwindow/timeline/timeline_selection_actions.h"
#include "shell/kit/app_icon_view.h"
#include "shell/kit/elided_label.h"
#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/project_swatch.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/text_style.h"

namespace kelto {
namespace {

// The most icons the several-apps heading shows; the count in the text still covers every app.
constexpr std::size_t kIconLimit = 4;
constexpr int kManyIconSize = 28;
// Each icon starts 28 − 6 = 22 px to the right of the one before it.
constexpr int kIconOverlap = 6;

QFont headingFont() {
    QFont font = kit::font(kit::TextStyle::title3);
    font.setWeight(QFont::DemiBold);
    return font;
}

// Headings are one line, cut to fit: a name of any length leaves the controls in view.
kit::ElidedLabel* headingLabel() {
    auto* label = new kit::ElidedLabel;
    label->setFont(headingFont());
    return label;
}

}  // namespace

// The widgets are created here without parents and are reparented as each one is added to a layout
// below.
TimelineInspector::TimelineInspector(kit::Environment environment, QWidget* parent)
    : QWidget(parent),
      environment_(std::move(environment)),
      scroll_(new QScrollArea(this)),
      singleApp_(new QWidget),
      singleIcon_(new kit::AppIconView(std::string(), 32)),
      singleName_(headingLabel()),
      manyApps_(new QWidget),
      manyText_(kit::plainLabel(QString())),
      time_(kit::plainLabel(QString())),
      recorded_(kit::plainLabel(QString())),
      several_(kit::plainLabel(kit::L("Several"))),
      project_(new QWidget),
      projectSwatch_(new kit::ProjectSwatch(Project{}, 8)),
      projectName_(new kit::ElidedLabel),
      unassigned_(kit::plainLabel(kit::L("Unassigned"))),
      contexts_(new QVBoxLayout) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);
    // The content follows the viewport's width and the horizontal scroll bar is off, so a long
    // name elides instead of scrolling sideways.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(16);
    column->setContentsMargins(16, 16, 16, 16);

    // Heading: one app's icon and name, or up to four icons above the counts.
    auto* single = new QHBoxLayout(singleApp_);
    single->setContentsMargins(0, 0, 0, 0);
    single->setSpacing(10);
    single->addWidget(singleIcon_);
    // The name takes all the spare width and the icon keeps its size.
    single->addWidget(singleName_, 1);
    column->addWidget(singleApp_);
    auto* many = new QVBoxLayout(manyApps_);
    many->setContentsMargins(0, 0, 0, 0);
    many->setSpacing(16);
    // The icons overlap; a box layout cannot place them so (a negative spacing means the
    // style's), so they sit at fixed places in a row of their own.
    manyIconRow_ = new QWidget;
    manyIconRow_->setFixedHeight(kManyIconSize);
    for (std::size_t i = 0; i < kIconLimit; ++i) {
        auto* icon = new kit::AppIconView(std::string(), kManyIconSize, manyIconRow_);
        // Icons sit at x = 0, 22, 44 and 66, so each covers the last 6 px of the one before.
        icon->move(static_cast<int>(i) * (kManyIconSize - kIconOverlap), 0);
        manyIcons_.push_back(icon);
    }
    many->addWidget(manyIconRow_, 0, Qt::AlignLeft);
    manyText_->setFont(headingFont());
    many->addWidget(manyText_);
    column->addWidget(manyApps_);

    // Time, Recorded, Project.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    // Each row pairs a secondary-styled, localized name in column 0 with its value widget in
    // column 1.
    auto addRow = [&](int row, const char* label, QWidget* value, Qt::Alignment alignment) {
        QLabel* name = kit::plainLabel(kit::L(label));
        kit::setSecondary(name);
        grid->addWidget(name, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(value, row, 1, alignment);
    };
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    addRow(0, "Time", time_, left);
    addRow(1, "Recorded", recorded_, left);
    auto* projectRow = new QHBoxLayout(project_);
    projectRow->setContentsMargins(0, 0, 0, 0);
    projectRow->setSpacing(6);
    projectRow->addWidget(projectSwatch_);
    projectRow->addWidget(projectName_, 1);
    kit::setSecondary(unassigned_);
    auto* projectValue = new QWidget;
    auto* projectStack = new QHBoxLayout(projectValue);
    projectStack->setContentsMargins(0, 0, 0, 0);
    // All three project values share one cell, and `render` shows the one that matches
    // `projectLabel`.
    for (QWidget* w : {static_cast<QWidget*>(several_), project_, static_cast<QWidget*>(unassigned_)}) {
        projectStack->addWidget(w);
    }
    // The name takes the column's width (it asks for none, so that a long one elides): aligned
    // left, the value would shrink to the dot.
    addRow(2, "Project", projectValue, Qt::AlignVCenter);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    // Assign and delete.
    auto* buttons = new QHBoxLayout;
    auto* assign = new QPushButton(TimelineSelectionActions::assignTitle());
    auto* menu = new QMenu(assign);
    // The menu is cleared and filled again each time it opens, so its items match the selection at
    // that moment; with no `fillAssignMenu` it opens empty.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        if (actions_.fillAssignMenu) actions_.fillAssignMenu(*menu);
    });
    assign->setMenu(menu);
    buttons->addWidget(assign);
    auto* remove = new QPushButton(TimelineSelectionActions::deleteTitle());
    connect(remove, &QPushButton::clicked, this, [this] {
        if (actions_.remove) actions_.remove();
    });
    buttons->addWidget(remove);
    buttons->addStretch(1);
    column->addLayout(buttons);

    // The contexts recorded in the selection.
    contexts_->setSpacing(8);
    // The title is the first item of `contexts_`; `renderContexts` removes and appends only rows,
    // so the title stays on top.
    QLabel* title = kit::plainLabel(kit::L("Activity"));
    kit::setTextStyle(title, kit::TextStyle::headline);
    contexts_->addWidget(title);
    column->addLayout(contexts_);
    // The stretch keeps the content at the top when it is shorter than the viewport.
    column->addStretch(1);

    scroll_->setWidget(content);
    // `shown_` starts empty, so this first render always runs and sets the initial visibility of
    // each part.
    render(TimelineSelectionSummary{});
}

void TimelineInspector::render(const TimelineSelectionSummary& summary) {
    // An equal summary changes nothing, so the widgets, their focus and the context rows stay as
    // they are.
    if (shown_ == summary) return;
    // The single-app heading needs exactly one app and at least one segment; every other case, an
    // empty summary included, gets the icon row and the counts.
    const bool oneApp = summary.appIDs.size() == 1 && summary.segmentCount > 0;
    singleApp_->setVisible(oneApp);
    manyApps_->setVisible(!oneApp);
    if (oneApp) {
        singleIcon_->setAppID(summary.appIDs.front());
        singleName_->setFullText(kit::qtext(summary.firstAppName));
    } else {
        // For example, 6 apps show 4 icons and hide none of the 4 views, while 2 apps show 2 and
        // hide the other 2.
        const std::size_t shown = std::min(summary.appIDs.size(), manyIcons_.size());
        for (std::size_t i = 0; i < manyIcons_.size(); ++i) {
            if (i < shown) manyIcons_[i]->setAppID(summary.appIDs[i]);
            manyIcons_[i]->setVisible(i < shown);
        }
        const int count = static_cast<int>(shown);
        manyIconRow_->setFixedWidth(
            std::max(0, count * kManyIconSize - std::max(0, count - 1) * kIconOverlap));
        manyText_->setText(kit::L("%lld segments from %lld apps", summary.segmentCount,
                                  summary.appIDs.size()));
    }
    recorded_->setText(kit::format::duration(summary.recorded));
    using Label = TimelineSelectionSummary::ProjectLabel;
    several_->setVisible(summary.projectLabel == Label::several);
    project_->setVisible(summary.projectLabel == Label::project);
    unassigned_->setVisible(summary.projectLabel == Label::unassigned);
    // Without a project the swatch and name keep their old values; they are hidden unless the
    // label is `project`.
    if (summary.project) {
        projectSwatch_->setProject(*summary.project);
        projectName_->setFullText(kit::qtext(summary.project->name));
    }
    renderContexts(summary.contexts);
    // `shown_` must be stored before `refreshTimes`, which reads the start and end from it.
    shown_ = summary;
    refreshTimes();
}

void TimelineInspector::refreshTimes() {
    // Before any summary there are no times to format.
    if (!shown_) return;
    // The calendar is read at each call, so a change of time zone shows in the Time row.
    const Calendar calendar = environment_.calendar();
    time_->setText(kit::format::shortTime(shown_->start, calendar) + " \u2013 " +
                   kit::format::shortTime(shown_->end, calendar));
}

void TimelineInspector::renderContexts(const std::vector<ContextItem>& items) {
    // Rows whose item is unchanged stay (with their focus); the others are made anew.
    std::multimap<std::string, ContextItemRow*> spare;
    for (ContextItemRow* row : contextRows_) {
        // `removeWidget` only detaches the row; the rows that are kept are appended again in the
        // new order.
        contexts_->removeWidget(row);
        spare.emplace(row->item().id(), row);
    }
    std::vector<ContextItemRow*> rows;
    for (const auto& item : items) {
        ContextItemRow* row = nullptr;
        auto [first, last] = spare.equal_range(item.id());
        for (auto it = first; it != last; ++it) {
            if (it->second->item() == item) {
                row = it->second;
                // Erasing makes each spare row serve at most once; the loop breaks at once because
                // `it` is now invalid.
                spare.erase(it);
                break;
            }
        }
        if (!row) row = new ContextItemRow(item, actions_.workspace);
        contexts_->addWidget(row);
        rows.push_back(row);
    }
    // Rows whose item is gone or changed are deleted here.
    for (auto& [id, row] : spare) delete row;
    contextRows_ = std::move(rows);
}

QString TimelineInspector::headingText() const {
    // `isVisibleTo(this)` judges visibility relative to the inspector, so these texts can be read
    // while the inspector itself is hidden.
    return singleApp_->isVisibleTo(this) ? singleName_->fullText() : manyText_->text();
}

QString TimelineInspector::timeText() const { return time_->text(); }

// With the project and Several both hidden, the text falls back to Unassigned.
QString TimelineInspector::projectText() const {
    if (project_->isVisibleTo(this)) return projectName_->fullText();
    return several_->isVisibleTo(this) ? several_->text() : unassigned_->text();
}

}  // namespace kelto
