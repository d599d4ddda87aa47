#include "mainwindow/projects/project_detail_trend_view.h"

#include <QLabel>
#include <QVBoxLayout>

#include "shell/kit/plain_text.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/text_style.h"

namespace kelto {

ProjectDetailTrendView::ProjectDetailTrendView(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    title_ = kit::plainLabel(QString());
    kit::setTextStyle(title_, kit::TextStyle::headline);
    column->addWidget(title_);
    chartSlot_ = new QWidget;
    chartSlot_->setFixedHeight(140);
    column->addWidget(chartSlot_);
}

void ProjectDetailTrendView::render(const ProjectDetailModel::State& state) {
    title_->setText(kit::qtext(state.trendTitle));
}

QString ProjectDetailTrendView::titleText() const { return title_->text(); }

}  // namespace kelto
