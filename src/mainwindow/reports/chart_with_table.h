#pragma once

#include <QWidget>

#include "mainwindow/reports/chart_table_format.h"

class QToolButton;

namespace kelto {

class ChartTable;

// A chart that can be read as a plain table of its data instead: the chart (named by the
// summary for screen readers) or the table, and under it, at the trailing edge, the link
// "Show as Table" / "Show Chart" that swaps them. It draws nothing else and derives nothing:
// the caller gives the summary, the column titles and the row texts. Every new one shows the
// chart; the choice lives as long as the widget.
class ChartWithTable : public QWidget {
    Q_OBJECT
public:
    // Takes any painted chart widget and owns it.
    explicit ChartWithTable(QWidget* chart, QWidget* parent = nullptr);

    // Replaces the summary and the table in place; which of the two shows stays.
    void setText(const ChartTableText& text);

    bool showsTable() const { return showsTable_; }
    QWidget* chart() const { return chart_; }
    ChartTable* table() const { return table_; }
    QToolButton* toggleButton() const { return toggle_; }

private:
    void toggle();
    void render();

    QWidget* chart_;
    ChartTable* table_;
    QToolButton* toggle_;
    bool showsTable_ = false;
};

}  // namespace kelto
