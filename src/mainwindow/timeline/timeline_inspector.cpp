#include "mainwindow/timeline/timeline_inspector.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "mainwindow/timeline/context_item_row.h"
#include "mainwindow/timeline/project_menu_items.h"
#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/app_icon_view.h"
#include "shell/kit/project_swatch.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/text_style.h"
#include "storage/context_breakdown.h"

namespace kelto {
TimelineSelectionSummary TimelineSelectionSummary::of(
    const std::vector<TimelineSegment>& segments, const std::map<std::string, Project>& projects,
    Date now) {
    TimelineSelectionSummary summary;
    summary.start = summary.end = now;
    std::set<std::optional<std::string>> projectIDs;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto& s = segments[i];
        summary.start = i == 0 ? s.startedAt : std::min(summary.start, s.startedAt);
        summary.end = i == 0 ? s.endedAt : std::max(summary.end, s.endedAt);
        summary.recorded += s.duration();
        if (std::find(summary.appIDs.begin(), summary.appIDs.end(), s.appID) == summary.appIDs.end()) {
            summary.appIDs.push_back(s.appID);
        }
        projectIDs.insert(s.projectID);
    }
    if (projectIDs.size() > 1) {
        summary.projectLabel = ProjectLabel::several;
    } else if (projectIDs.size() == 1 && *projectIDs.begin()) {
        if (auto found = projects.find(**projectIDs.begin()); found != projects.end()) {
            summary.projectLabel = ProjectLabel::project;
            summary.project = found->second;
        }
    }
    return summary;
}

TimelineInspector::TimelineInspector(QWidget* parent)
    : QWidget(parent), calendar_(Calendar::current()), scroll_(new QScrollArea(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TimelineInspector::setSelection(const std::vector<TimelineSegment>& segments,
                                     const std::map<std::string, Project>& projects,
                                     const std::vector<IndentedProject>& projectChoices) {
    const auto summary = TimelineSelectionSummary::of(segments, projects, currentDate());
    content_ = new QWidget;
    auto* column = new QVBoxLayout(content_);
    column->setSpacing(16);
    column->setContentsMargins(16, 16, 16, 16);

    // Heading.
    if (summary.appIDs.size() == 1 && !segments.empty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new kit::AppIconView(segments.front().appID, 32));
        heading_ = kit::qtext(segments.front().appName);
        QLabel* name = kit::plainLabel(heading_);
        QFont font = kit::font(kit::TextStyle::title3);
        font.setWeight(QFont::DemiBold);
        name->setFont(font);
        name->setWordWrap(true);
        row->addWidget(name, 1);
        column->addLayout(row);
    } else {
        auto* icons = new QHBoxLayout;
        icons->setSpacing(-6);
        for (std::size_t i = 0; i < std::min<std::size_t>(4, summary.appIDs.size()); ++i) {
            icons->addWidget(new kit::AppIconView(summary.appIDs[i], 28));
        }
        icons->addStretch(1);
        column->addLayout(icons);
        heading_ = kit::L("%lld segments from %lld apps", segments.size(), summary.appIDs.size());
        QLabel* text = kit::plainLabel(heading_);
        QFont font = kit::font(kit::TextStyle::title3);
        font.setWeight(QFont::DemiBold);
        text->setFont(font);
        column->addWidget(text);
    }

    // Time, Recorded, Project.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    auto addRow = [&](int row, const char* label, QWidget* value) {
        QLabel* name = kit::plainLabel(kit::L(label));
        kit::setSecondary(name);
        grid->addWidget(name, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(value, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
    };
    addRow(0, "Time",
           kit::plainLabel(kit::format::shortTime(summary.start, calendar_) + " \u2013 " +
                           kit::format::shortTime(summary.end, calendar_)));
    addRow(1, "Recorded", kit::plainLabel(kit::format::duration(summary.recorded)));
    QWidget* project = nullptr;
    switch (summary.projectLabel) {
        case TimelineSelectionSummary::ProjectLabel::several:
            project = kit::plainLabel(kit::L("Several"));
            break;
        case TimelineSelectionSummary::ProjectLabel::project: {
            project = new QWidget;
            auto* row = new QHBoxLayout(project);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(6);
            row->addWidget(new kit::ProjectSwatch(*summary.project, 8));
            row->addWidget(kit::plainLabel(kit::qtext(summary.project->name)));
            break;
        }
        case TimelineSelectionSummary::ProjectLabel::unassigned: {
            QLabel* label = kit::plainLabel(kit::L("Unassigned"));
            kit::setSecondary(label);
            project = label;
            break;
        }
    }
    addRow(2, "Project", project);
    grid->setColumnStretch(2, 1);
    column->addLayout(grid);

    // Assign and delete.
    auto* buttons = new QHBoxLayout;
    auto* assign = new QPushButton(kit::L("Assign to Project"));
    auto* menu = new QMenu(assign);
    ProjectMenuItems::fill(*menu, projectChoices, [this](const std::optional<std::string>& id) {
        if (actions_.assign) actions_.assign(id);
    });
    assign->setMenu(menu);
    buttons->addWidget(assign);
    auto* remove = new QPushButton(kit::L("Delete\u2026"));
    connect(remove, &QPushButton::clicked, this, [this] {
        if (actions_.remove) actions_.remove();
    });
    buttons->addWidget(remove);
    buttons->addStretch(1);
    column->addLayout(buttons);

    // The contexts recorded in the selection.
    auto* activity = new QVBoxLayout;
    activity->setSpacing(8);
    QLabel* title = kit::plainLabel(kit::L("Activity"));
    kit::setTextStyle(title, kit::TextStyle::headline);
    activity->addWidget(title);
    for (const auto& group : ContextBreakdown::group(segments)) {
        for (const auto& item : group.items) activity->addWidget(new ContextItemRow(item, actions_.workspace));
    }
    column->addLayout(activity);
    column->addStretch(1);

    scroll_->setWidget(content_);  // deletes the previous content
}

}  // namespace kelto
