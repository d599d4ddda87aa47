#pragma once

#include <QWidget>

#include <vector>

#include "mainwindow/reports/app_usage_rows.h"
#include "mainwindow/reports/report_section.h"
#include "shell/kit/painted_items_accessible.h"

class QLabel;

namespace kelto {

namespace kit {
class DonutChart;
class Preferences;
class SegmentedControl;
}  // namespace kit

// The app chart's bars form: one line per row (icon, name, share bar against the largest row,
// duration); each line is one element for screen readers.
class AppUsageBars : public QWidget, public kit::PaintedItems {
    Q_OBJECT
public:
    explicit AppUsageBars(QWidget* parent = nullptr);
    void setRows(std::vector<AppUsageRow> rows);
    QRectF lineRect(std::size_t index) const;

    QSize sizeHint() const override;
    int accessibleItemCount() const override { return int(rows_.size()); }
    kit::PaintedItem accessibleItem(int index) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<AppUsageRow> rows_;
    std::vector<QString> durations_;
};

// The legend beside the donut: a dot in the row's colour, the name and its share.
class AppUsageLegend : public QWidget, public kit::PaintedItems {
    Q_OBJECT
public:
    explicit AppUsageLegend(QWidget* parent = nullptr);
    void setRows(std::vector<AppUsageRow> rows);
    QRectF lineRect(std::size_t index) const;

    QSize sizeHint() const override;
    int accessibleItemCount() const override { return int(rows_.size()); }
    kit::PaintedItem accessibleItem(int index) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<AppUsageRow> rows_;
    std::vector<QString> shares_;
};

// The section "Time per App": the period's biggest apps and "Other apps" as bars or as a donut
// with its legend; the control in the title line switches every app chart at once and is
// remembered.
class AppUsageChart : public ReportSection {
    Q_OBJECT
public:
    explicit AppUsageChart(kit::Preferences& preferences, QWidget* parent = nullptr);

    void setUsage(const std::vector<AppUsage>& usage, int limit = AppUsageRows::kDefaultLimit);

    const std::vector<AppUsageRow>& rows() const { return rows_; }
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
    std::vector<AppUsageRow> rows_;
    QLabel* empty_;
    AppUsageBars* bars_;
    QWidget* donutForm_;
    kit::DonutChart* donut_;
    AppUsageLegend* legend_;
};

}  // namespace kelto
