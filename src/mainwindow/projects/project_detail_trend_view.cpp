#include "mainwindow/projects/project_detail_trend_view.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "mainwindow/reports/chart_with_table.h"
#include "shell/kit/bar_chart.h"
#include "shell/kit/colors.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/text_style.h"

namespace kelto {

ProjectDetailTrendView::ProjectDetailTrendView(QWidget* parent)
    : QWidget(parent), bars_(new kit::BarChart), chart_(new ChartWithTable(bars_)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    title_ = kit::plainLabel(QString());
    kit::setTextStyle(title_, kit::TextStyle::headline);
    column->addWidget(title_);
    bars_->setPlotHeight(kPlotHeight);
    column->addWidget(chart_);
}

void ProjectDetailTrendView::render(const ProjectDetailModel::State& state) {
    title_->setText(kit::qtext(state.trendTitle));
    chart_->setText(state.trendTable);
    Bars next{state.buckets, state.bucketLabels, state.trendScale, state.project.colorHex};
    if (shown_ == next) return;
    shown_ = std::move(next);
    paint();
}

void ProjectDetailTrendView::paint() {
    if (!shown_) return;
    const QColor color =
        kit::colorFromHex(shown_->colorHex, palette().color(QPalette::Highlight));
    kit::BarChartData data;
    data.valueTitle = shown_->scale.label();
    const double divisor = shown_->scale.divisor();
    for (std::size_t i = 0; i < shown_->buckets.size(); ++i) {
        data.columns.push_back({i < shown_->labels.size() ? shown_->labels[i] : QString(),
                                {{shown_->buckets[i].seconds / divisor, color}}});
    }
    bars_->setData(std::move(data));
}

void ProjectDetailTrendView::changeEvent(QEvent* event) {
    // The accent colour follows the palette.
    if (event->type() == QEvent::PaletteChange) paint();
    QWidget::changeEvent(event);
}

QString ProjectDetailTrendView::titleText() const { return title_->text(); }

}  // namespace kelto
