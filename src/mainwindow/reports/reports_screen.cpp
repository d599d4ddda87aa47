/*
 * Shows the report of a period: a stacked widget holds a busy page and a scroll page with the
 * stats strip, a body of part rows and the meetings caption. The model's changed signal drives
 * render. While no data is loaded, render keeps the busy page. Once data is loaded, it calls
 * buildFor, which rebuilds the body only when the shown period differs from the one built, and
 * then fills each part from the prepared report. build makes the parts of ReportsLayout::rows
 * through part, which records each one in its member; members for parts the period lacks stay
 * null.
 */
#include "mainwindow/reports/reports_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "mainwindow/reports/app_usage_chart.h"
#include "mainwindow/reports/busiest_periods.h"
#include "mainwindow/reports/hourly_chart.h"
#include "mainwindow/reports/month_heatmap.h"
#include "mainwindow/reports/project_day_table.h"
#include "mainwindow/reports/project_stack_chart.h"
#include "mainwindow/reports/project_totals_list.h"
#include "mainwindow/reports/report_section.h"
#include "mainwindow/reports/stats_strip.h"
#include "mainwindow/reports/year_heatmap.h"
#include "shell/kit/after_paint.h"
#include "shell/kit/busy_indicator.h"
#include "shell/kit/cached_scroll_bar.h"
#include "shell/kit/localization.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/text_style.h"

namespace kelto {
ReportsScreen::ReportsScreen(AppDatabase& database, CalendarService* calendar,
                             kit::Preferences& preferences, kit::Environment environment,
                             const PeriodSelection& selection,
                             std::function<void(Date)> onSelectDay, QWidget* parent)
    : SectionScreen(parent),
      model_(database, calendar, preferences, std::move(environment)),
      preferences_(preferences),
      onSelectDay_(std::move(onSelectDay)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    outer->addWidget(stack_);

    // Added as the stack's first page, so it is the current one until render switches to the
    // scroll page.
    progress_ = kit::busyPage(stack_);
    stack_->addWidget(progress_);

    scroll_ = new QScrollArea(stack_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    kit::useCachedScrollBars(scroll_);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    strip_ = new StatsStrip(page);
    // Tied to the strip: render arms it so that the rows after the first appear once the strip has
    // painted.
    rowsAfterStrip_ = new kit::AfterPaint(strip_);
    column->addWidget(strip_);
    body_ = new QWidget(page);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(16);
    column->addWidget(body_);
    caption_ = new QLabel(kit::L(ReportsLayout::meetingsCaption), page);
    caption_->setWordWrap(true);
    kit::setTextStyle(caption_, kit::TextStyle::caption);
    kit::setSecondary(caption_);
    column->addWidget(caption_);
    column->addStretch(1);
    scroll_->setWidget(page);
    stack_->addWidget(scroll_);

    connect(&model_, &ReportsScreenModel::changed, this, &ReportsScreen::render);
    // The connection is made first, so a change published by this first selection already goes
    // through render.
    model_.setSelection(selection);
    // Built now, while the report loads, not in the turn that shows it.
    buildFor(selection);
    render();
}

ReportsScreen::~ReportsScreen() = default;

SectionScreenFactory ReportsScreen::factory() {
    return [](const SectionInputs& in, QWidget* parent) -> SectionScreen* {
        return new ReportsScreen(in.database, in.calendar, in.preferences, in.environment,
                                 in.selection, in.showDay, parent);
    };
}

bool ReportsScreen::showsProgress() const {
    return stack_->currentWidget() == progress_;
}

// Creates one part and keeps it in its member. Parts with a section title are wrapped in a
// ReportSection, and their member points at the inner widget; the totals list and hourly chart
// take the title themselves. The returned widget is what the row holds.
QWidget* ReportsScreen::part(const ReportPart& p, int stackChartHeight) {
    auto selectDay = [this](Date day) {
        if (onSelectDay_) onSelectDay_(day);
    };
    switch (p.component) {
        case ReportComponent::projectTotalsList:
            return totals_ = new ProjectTotalsList(p.title);
        case ReportComponent::projectDayTable:
            dayTable_ = new ProjectDayTable(selectDay);
            return new ReportSection("Projects by Day", dayTable_);
        case ReportComponent::busiestPeriods:
            return busiest_ = new BusiestPeriods;
        case ReportComponent::projectStackChart:
            stackChart_ = new ProjectStackChart(stackChartHeight);
            return new ReportSection(p.title, stackChart_);
        case ReportComponent::appUsageChart:
            return appUsage_ = new AppUsageChart(preferences_);
        case ReportComponent::hourlyChart:
            return hourly_ = new HourlyChart(p.title, preferences_);
        case ReportComponent::monthHeatmap:
            monthHeatmap_ = new MonthHeatmap;
            monthHeatmap_->setOnSelectDay(selectDay);
            return new ReportSection(p.title, monthHeatmap_);
        case ReportComponent::yearHeatmap:
            yearHeatmap_ = new YearHeatmap;
            yearHeatmap_->setOnSelectDay(selectDay);
            return new ReportSection(p.title, yearHeatmap_);
    }
    // Reached only for a value outside the listed cases; the empty widget keeps the caller's
    // result non-null.
    return new QWidget;
}

void ReportsScreen::buildFor(const PeriodSelection& selection) {
    // Keyed on the period alone: moving from one week to the next keeps the parts and only refills
    // them.
    if (built_ == selection.period) return;
    const Calendar calendar = model_.environment().calendar();
    const auto stackSpec = ReportsLayout::stackChart(selection.period,
                                                     selection.interval(calendar), calendar);
    build(selection.period,
          stackSpec ? static_cast<int>(stackSpec->height) : ProjectStackChart::kDefaultHeight);
}

void ReportsScreen::build(Period period, int stackChartHeight) {
    built_ = period;
    // Disarmed first, so a show-rows call armed for the old rows is not left pending over the new
    // ones.
    rowsAfterStrip_->disarm();
    // Nulled first, so each part the new period does not build stays null and render skips it.
    totals_ = nullptr;
    dayTable_ = nullptr;
    busiest_ = nullptr;
    stackChart_ = nullptr;
    appUsage_ = nullptr;
    hourly_ = nullptr;
    monthHeatmap_ = nullptr;
    yearHeatmap_ = nullptr;
    // Each body item is a row layout added below: its widgets and inner items are deleted first,
    // then the row item itself.
    while (QLayoutItem* item = bodyLayout_->takeAt(0)) {
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* inner = row->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        delete item->widget();
        delete item;
    }
    for (const ReportRow& row : ReportsLayout::rows(period)) {
        auto* line = new QHBoxLayout;
        line->setSpacing(16);
        for (const ReportPart& p : row) {
            QWidget* widget = part(p, stackChartHeight);
            // Parented to body_ at once, because the row layout joins the body only after all its
            // parts are added.
            widget->setParent(body_);
            // Stretch 1 gives the two parts of a row equal width; top alignment keeps the shorter
            // part from stretching to the taller one's height.
            line->addWidget(widget, 1, Qt::AlignTop);
        }
        bodyLayout_->addLayout(line);
    }
}

void ReportsScreen::render() {
    const auto& state = model_.state();
    if (!state.data.isLoaded) {
        stack_->setCurrentWidget(progress_);
        return;
    }
    const PreparedReport& shown = state.prepared;
    // Built for the period of the prepared report, not state.selection: after a new selection the
    // old report stays shown until the new one arrives, and its parts stay with it.
    buildFor(shown.selection);
    const Calendar calendar = model_.environment().calendar();
    strip_->setCards(shown.cards);
    // Both are needed: the widget exists only in periods that lay one out, and the prepared chart
    // may be empty.
    if (stackChart_ && shown.stackChart) stackChart_->setChart(*shown.stackChart, shown.stackTable);
    if (totals_) totals_->setTotals(shown.totals);
    if (dayTable_) dayTable_->setData(shown.dayTable);
    if (busiest_) busiest_->setStats(state.data.dailyStats, calendar);
    if (appUsage_) appUsage_->setUsage(state.data.appUsage);
    if (hourly_) hourly_->setData(shown.hourly);
    if (monthHeatmap_) monthHeatmap_->setCells(shown.heatmap, calendar);
    if (yearHeatmap_) yearHeatmap_->setCells(shown.heatmap, calendar);
    caption_->setVisible(state.data.meetingAdjustment.has_value());
    // A new page paints its stats and first row, and the other rows in a turn after that paint:
    // no turn paints a whole page. They keep their place meanwhile: one layout.
    const bool newPage = stack_->currentWidget() != scroll_;
    if (newPage) setRowsShown(false);
    // Shown last, so the page is laid out once, with what it shows.
    stack_->setCurrentWidget(scroll_);
    if (newPage) rowsAfterStrip_->arm([this] { setRowsShown(true); });
}

void ReportsScreen::setRowsShown(bool shown) {
    // Row 0 is left out and stays visible. The size policy is set on each call, so widgets from a
    // later build also keep their space while hidden.
    for (int row = 1; row < bodyLayout_->count(); ++row) {
        QLayout* line = bodyLayout_->itemAt(row)->layout();
        for (int i = 0; line && i < line->count(); ++i) {
            QWidget* widget = line->itemAt(i)->widget();
            if (!widget) continue;
            QSizePolicy policy = widget->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            widget->setSizePolicy(policy);
            widget->setVisible(shown);
        }
    }
}

}  // namespace kelto
