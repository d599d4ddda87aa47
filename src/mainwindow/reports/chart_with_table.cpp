/*
 * Holds a chart, its table and a link under them in one column, with only one of chart and table
 * visible. The link calls toggle, which flips showsTable_. render applies that flag to both
 * widgets and to the link's text. setText changes the content without calling render.
 */
#include "mainwindow/reports/chart_with_table.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "mainwindow/reports/chart_table.h"
#include "shell/kit/link_button.h"
#include "shell/kit/localization.h"
#include "shell/kit/text_style.h"

namespace kelto {

ChartWithTable::ChartWithTable(QWidget* chart, QWidget* parent)
    : QWidget(parent),
      chart_(chart),
      table_(new ChartTable),
      toggle_(kit::linkButton({})) {
    toggle_->setFont(kit::font(kit::TextStyle::caption));
    connect(toggle_, &QToolButton::clicked, this, &ChartWithTable::toggle);

    auto* toggleRow = new QHBoxLayout;
    toggleRow->setContentsMargins(0, 0, 0, 0);
    toggleRow->addStretch(1);
    toggleRow->addWidget(toggle_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The hidden one of the two takes no room, so the wrapper is as tall as what it shows.
    layout->addWidget(chart_);
    layout->addWidget(table_);
    layout->addLayout(toggleRow);
    // Sets the first state: chart shown, table hidden, link text filled in.
    render();
}

void ChartWithTable::setText(const ChartTableText& text) {
    // The summary goes to the chart's accessible name even while the table is shown.
    chart_->setAccessibleName(text.summary);
    table_->setTable(text.columns, text.rows);
}

void ChartWithTable::toggle() {
    showsTable_ = !showsTable_;
    render();
}

void ChartWithTable::render() {
    chart_->setVisible(!showsTable_);
    table_->setVisible(showsTable_);
    toggle_->setText(showsTable_ ? kit::L("Show Chart") : kit::L("Show as Table"));
}

}  // namespace kelto
