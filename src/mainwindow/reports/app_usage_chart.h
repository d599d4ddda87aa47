#pragma once

#include <QWidget>

#include <vector>

#include "mainwindow/reports/app_chart_rows.h"
#include "mainwindow/reports/report_section.h"
#include "shell/kit/painted_items_accessible.h"

class QLabel;

namespace kelto {

namespace kit {
class DonutChart;
class Preferences;
class SegmentedControl;
}  // namespace kit

// The lines of the app chart's two forms: one per row, each one element for screen readers that
// reads the row's name and its figure (duration or share).
class AppUsageLines : public QWidget, public kit::PaintedItems {
    Q_OBJECT
public:
    void setRows(std::vector<AppChartRow> rows);
    QRectF lineRect(std::size_t index) const;

    QSize sizeHint() const override;
    int accessibleItemCount() const override { return int(rows_.size()); }
    kit::PaintedItem accessibleItem(int index) const override;

protected:
    AppUsageLines(double lineHeight, double spacing, int preferredWidth, QWidget* parent);
    virtual std::vector<QString> figures(const std::vector<AppChartRow>& rows) const = 0;

    std::vector<AppChartRow> rows_;
    std::vector<QString> figures_;

private:
    double lineHeight_;
    double spacing_;
    int preferredWidth_;
};

// The bars form: icon, name, share bar against the largest row, duration.
class AppUsageBars : public AppUsageLines {
    Q_OBJECT
public:
    explicit AppUsageBars(QWidget* parent = nullptr);

    // The names' column: as wide as the widest name, but no less than 120 and no more than
    // half of the room the bars share with it at the current width.
    double nameColumnWidth() const;

protected:
    std::vector<QString> figures(const std::vector<AppChartRow>& rows) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    double durationColumnWidth() const;
};

// The legend beside the donut: a dot in the row's colour, the name and its share.
class AppUsageLegend : public AppUsageLines {
    Q_OBJECT
public:
    explicit AppUsageLegend(QWidget* parent = nullptr);

protected:
    std::vector<QString> figures(const std::vector<AppChartRow>& rows) const override;
    void paintEvent(QPaintEvent* event) override;
};

// The section "Time per App": the period's biggest apps and "Other apps" as bars or as a donut
// with its legend; the control in the title line switches every app chart at once and is
// remembered.
class AppUsageChart : public ReportSection {
    Q_OBJECT
public:
    explicit AppUsageChart(kit::Preferences& preferences, QWidget* parent = nullptr);

    void setUsage(const std::vector<AppUsage>& usage, int limit = AppChartRows::kDefaultLimit);

    const std::vector<AppChartRow>& rows() const { return rows_; }
    kit::SegmentedControl* styleControl() const;
    QLabel* emptyLabel() const { return empty_; }
    AppUsageBars* bars() const { return bars_; }
    kit::DonutChart* donut() const { return donut_; }
    AppUsageLegend* legend() const { return legend_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    kit::Preferences& preferences_;
    std::vector<AppChartRow> rows_;
    QLabel* empty_;
    AppUsageBars* bars_;
    QWidget* donutForm_;
    kit::DonutChart* donut_;
    AppUsageLegend* legend_;
};

}  // namespace kelto
