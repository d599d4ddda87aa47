/*
 * Lays out the app pane: a header with the icon, name, id, duration and share, then the trend
 * chart, then the grouped context list. It redraws from the model's state on every changed()
 * signal. render() updates the labels each time but rebuilds the group list only when the groups
 * differ from the last ones drawn. A rebuild replaces the whole group container and queues the
 * item rows in TurnBatches, so they are made a few per turn. Toggling a group's arrow goes to the
 * model, whose next state causes the rebuild.
 */
#include "mainwindow/apps/app_detail_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/context_presentation.h"
#include "mainwindow/reports/trend_chart.h"
#include "mainwindow/timeline/context_item_row.h"
#include "shell/kit/cached_scroll_bar.h"
#include "shell/kit/app_icon_view.h"
#include "shell/kit/bidi_isolate.h"
#include "shell/kit/elided_label.h"
#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/text_style.h"
#include "shell/kit/turn_batches.h"

namespace kelto {
namespace {

// A row's making and first show (polish, fonts, size hints) take 0.5 to 1 ms here: eight keep
// a turn well inside a frame. On a busy machine a row takes up to 2.5 ms, and the turn's budget
// ends it sooner.
constexpr int kContextRowsPerTurn = 8;

}  // namespace

AppDetailView::AppDetailView(AppDatabase& database, const AppUsage& app, double totalSeconds,
                             const PeriodSelection& selection, const std::string& search,
                             platform::Workspace& workspace, kit::Environment environment,
                             QWidget* parent)
    : QWidget(parent),
      model_(database, app, totalSeconds, selection, search, environment),
      workspace_(workspace),
      name_(new kit::ElidedLabel),
      bundleID_(kit::plainLabel(QString())),
      duration_(kit::plainLabel(QString())),
      share_(kit::plainLabel(QString())),
      trend_(new TrendChart(kChartHeight)),
      empty_(kit::plainLabel(QString())),
      groupsColumn_(new QVBoxLayout),
      rowBuilds_(new kit::TurnBatches(kContextRowsPerTurn, this)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    kit::useCachedScrollBars(scroll);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new kit::AppIconView(app.appID, 44));
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    kit::setTextStyle(name_, kit::TextStyle::title2, kit::Weight::semibold);
    names->addWidget(name_);
    kit::setTextStyle(bundleID_, kit::TextStyle::caption);
    kit::setSecondary(bundleID_);
    bundleID_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    names->addWidget(bundleID_);
    header->addLayout(names, 1);
    auto* figures = new QVBoxLayout;
    figures->setSpacing(2);
    duration_->setFont(kit::monospacedDigits(kit::font(kit::TextStyle::title2, kit::Weight::semibold)));
    duration_->setAlignment(Qt::AlignRight);
    figures->addWidget(duration_);
    kit::setTextStyle(share_, kit::TextStyle::caption);
    kit::setSecondary(share_);
    share_->setAlignment(Qt::AlignRight);
    figures->addWidget(share_);
    header->addLayout(figures);
    column->addLayout(header);

    column->addWidget(trend_);

    auto* breakdown = new QVBoxLayout;
    breakdown->setSpacing(8);
    auto* heading = new QLabel(kit::L("What Was Done"));
    kit::setTextStyle(heading, kit::TextStyle::headline);
    breakdown->addWidget(heading);
    kit::setSecondary(empty_);
    empty_->setWordWrap(true);
    breakdown->addWidget(empty_);
    groupsColumn_->setSpacing(8);
    breakdown->addLayout(groupsColumn_);
    column->addLayout(breakdown);
    column->addStretch(1);

    // The model published its first state in its own constructor, before this connection existed.
    // render() is therefore also called directly.
    connect(&model_, &AppDetailModel::changed, this, &AppDetailView::render);
    render();
}

AppDetailView::~AppDetailView() = default;

int AppDetailView::shownItemRows() const {
    // Counts only the rows made so far. While batches are still running, this is fewer than the
    // groups' items.
    return groupsBox_ ? static_cast<int>(groupsBox_->findChildren<ContextItemRow*>().size()) : 0;
}

bool AppDetailView::buildingRows() const { return !rowBuilds_->done(); }

void AppDetailView::render() {
    const auto& s = model_.state();
    static_cast<kit::ElidedLabel*>(name_)->setFullText(kit::qtext(s.app.name));
    bundleID_->setText(kit::qtext(s.app.appID));
    duration_->setText(kit::format::duration(s.app.seconds));
    // The share is hidden while the model has none, that is, while no time was tracked.
    share_->setVisible(s.share.has_value());
    if (s.share) share_->setText(kit::L("%@ of tracked time", kit::format::percent(*s.share)));
    trend_->setChart(s.trend);
    empty_->setVisible(s.groups.empty());
    // Set even while hidden, so the text is right when it shows. It uses shownSearch, the text the
    // groups were filtered by, to tell "no details" apart from "no match".
    empty_->setText(s.shownSearch.empty()
                        ? kit::L("No details were recorded for this app.")
                        : kit::L("Nothing matches “%@”.", kit::isolated(kit::qtext(s.shownSearch), 200)));
    // Skips rebuilding widgets when only the header or the trend changed, as after setApp.
    if (s.groups != shownGroups_) renderGroups();
}

void AppDetailView::renderGroups() {
    const auto& s = model_.state();
    shownGroups_ = s.groups;
    // Pending row builds are dropped first, because they hold item columns inside the box that is
    // about to be replaced.
    rowBuilds_->clear();
    if (groupsBox_) {
        // Later: the click that asked for this is still being delivered to one of its buttons.
        groupsBox_->hide();
        groupsColumn_->removeWidget(groupsBox_);
        groupsBox_->deleteLater();
    }
    groupsBox_ = new QWidget;
    auto* column = new QVBoxLayout(groupsBox_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const std::string home = qEnvironmentVariable("HOME").toStdString();
    for (const auto& shown : s.groups) {
        if (shown.group.key) {
            auto* label = new QHBoxLayout;
            auto* toggle = new QToolButton;
            toggle->setArrowType(shown.expanded ? Qt::DownArrow : Qt::RightArrow);
            toggle->setAutoRaise(true);
            toggle->setCheckable(true);
            // The checked state mirrors the expansion, so a click sends the opposite value through
            // toggled.
            toggle->setChecked(shown.expanded);
            const QString title = kit::qtext(ContextPresentation::groupLabel(*shown.group.key, home));
            toggle->setAccessibleName(title);
            label->addWidget(toggle);
            auto* name = new kit::ElidedLabel(Qt::ElideMiddle);
            name->setFullText(title);
            kit::setTextStyle(name, kit::TextStyle::body, kit::Weight::medium);
            label->addWidget(name, 1);
            auto* seconds = kit::plainLabel(kit::format::duration(shown.group.seconds));
            seconds->setFont(kit::monospacedDigits(seconds->font()));
            kit::setSecondary(seconds);
            label->addWidget(seconds);
            column->addLayout(label);
            const std::string key = shown.group.id();
            // The key is copied because the state's groups are replaced on the next update. The
            // resulting render rebuilds the list, which replaces this toggle.
            connect(toggle, &QToolButton::toggled, this,
                    [this, key](bool open) { model_.setExpanded(key, open); });
        }
        // A closed group's rows are made when it opens: a year can hold dozens of groups.
        if (!shown.expanded) continue;
        auto* items = new QWidget;
        auto* itemColumn = new QVBoxLayout(items);
        // A keyed group's items are indented under its heading, and a keyless group's items sit
        // flush.
        itemColumn->setContentsMargins(shown.group.key ? 4 : 0, shown.group.key ? 4 : 0, 0, 0);
        itemColumn->setSpacing(6);
        // Its rows come a few per turn: three open groups are 150 rows.
        for (const auto& item : shown.group.items) {
            // Each build writes into itemColumn, which stays valid because clear() above drops any
            // pending builds before their box is deleted.
            rowBuilds_->add([this, itemColumn, item] {
                // Shown now rather than by the layout's queued call, so its cost stays in
                // this turn's budget.
                auto* row = new ContextItemRow(item, &workspace_);
                itemColumn->addWidget(row);
                row->show();
            });
        }
        // The items widget is added at once while still empty, so the groups keep their order as
        // the rows arrive.
        column->addWidget(items);
    }
    groupsColumn_->addWidget(groupsBox_);
}

}  // namespace kelto
