/*
 * Paints the rounded, tinted card behind a report section and lays out a title line with an
 * optional trailing control above the content. A stretch below the content keeps the content at
 * the top.
 */
#include "mainwindow/reports/report_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "shell/kit/colors.h"
#include "shell/kit/localization.h"
#include "shell/kit/rounded_fill.h"
#include "shell/kit/text_style.h"

namespace kelto {

ReportSection::ReportSection(std::string_view title, QWidget* content, QWidget* accessory,
                             QWidget* parent)
    : QWidget(parent), title_(new QLabel(kit::L(title))), content_(content), accessory_(accessory) {
    title_->setTextFormat(Qt::PlainText);
    kit::setTextStyle(title_, kit::TextStyle::headline);

    auto* titleLine = new QHBoxLayout;
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->addWidget(title_, 0, Qt::AlignVCenter);
    titleLine->addStretch(1);
    // The accessory is added only when one was given; the stretch before it pushes it to the
    // trailing end.
    if (accessory_) titleLine->addWidget(accessory_, 0, Qt::AlignVCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(kSpacing);
    layout->addLayout(titleLine);
    layout->addWidget(content_);
    // The trailing stretch takes any extra height, so the content keeps its preferred height at
    // the top.
    layout->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ReportSection::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The quaternary fill is faded to `kFillOpacity` and drawn over the whole widget with
    // `kCornerRadius`.
    kit::paintRoundedFill(painter, rect(), kit::faded(kit::quaternaryFill(palette()), kFillOpacity),
                          kCornerRadius);
}

}  // namespace kelto
