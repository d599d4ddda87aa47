/*
 * Shows the period's trend as a headline title above a TrendChart of fixed plot height. render
 * copies the state's title and hands the trend data and the project's colour text to the chart.
 */
#include "mainwindow/projects/project_detail_trend_view.h"

#include <QLabel>
#include <QVBoxLayout>

#include "mainwindow/reports/trend_chart.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/text_style.h"

namespace kelto {

ProjectDetailTrendView::ProjectDetailTrendView(QWidget* parent)
    : QWidget(parent), chart_(new TrendChart(kPlotHeight)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    title_ = kit::plainLabel(QString());
    kit::setTextStyle(title_, kit::TextStyle::headline);
    column->addWidget(title_);
    column->addWidget(chart_);
}

void ProjectDetailTrendView::render(const ProjectDetailModel::State& state) {
    title_->setText(kit::qtext(state.trendTitle));
    chart_->setChart(state.trend, state.project.colorHex);
}

QString ProjectDetailTrendView::titleText() const { return title_->text(); }

}  // namespace kelto
