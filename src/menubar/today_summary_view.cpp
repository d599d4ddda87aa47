/*
 * Builds a fixed widget tree once: a header with "Today" and the total, a row for each of the
 * three slots in rows_, and the label for an empty day. render() runs on each changed signal from
 * the model. It only fills, shows or hides these widgets and never creates new ones, so the layout
 * is stable between updates.
 */
#include "menubar/today_summary_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "menubar/today_summary_model.h"
#include "shell/kit/app_icon_view.h"
#include "shell/kit/elided_label.h"
#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/text_style.h"

namespace kelto {

using kit::L;

TodaySummaryView::TodaySummaryView(TodaySummaryModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    const QFont headerFont = kit::font(kit::TextStyle::subheadline, kit::Weight::semibold);
    auto* header = new QHBoxLayout;
    auto* today = new QLabel(L("Today"), this);
    today->setFont(headerFont);
    total_ = new QLabel(this);
    total_->setFont(kit::monospacedDigits(headerFont));
    header->addWidget(today);
    header->addStretch(1);
    header->addWidget(total_);
    column->addLayout(header);

    auto* list = new QVBoxLayout;
    list->setSpacing(4);
    // One row per array slot, three in all; render shows only as many rows as state.top holds.
    for (Row& row : rows_) {
        row.widget = new QWidget(this);
        kit::setTextStyle(row.widget, kit::TextStyle::callout);
        auto* line = new QHBoxLayout(row.widget);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        row.icon = new kit::AppIconView({}, 16, row.widget);
        row.name = new kit::ElidedLabel(Qt::ElideRight, row.widget);
        row.seconds = new QLabel(row.widget);
        // Digits of equal width keep the times from shifting sideways as they tick.
        row.seconds->setFont(kit::monospacedDigits(row.seconds->font()));
        kit::setSecondary(row.seconds);
        line->addWidget(row.icon);
        // The name takes the spare width with stretch 1 and is cut at the right when too long.
        line->addWidget(row.name, 1);
        line->addWidget(row.seconds);
        list->addWidget(row.widget);
    }
    column->addLayout(list);

    empty_ = new QLabel(L("Nothing tracked yet today."), this);
    kit::setTextStyle(empty_, kit::TextStyle::callout);
    kit::setSecondary(empty_);
    column->addWidget(empty_);

    connect(&model_, &TodaySummaryModel::changed, this, &TodaySummaryView::render);
    render();
}

void TodaySummaryView::render() {
    const auto& state = model_.state();
    total_->setText(kit::format::duration(state.totalSeconds));
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Slot i shows only if the model has an i-th app; for example, two apps hide the third
        // row.
        const bool shown = i < state.top.size();
        rows_[i].widget->setVisible(shown);
        if (!shown) continue;
        const AppUsage& usage = state.top[i];
        rows_[i].icon->setAppID(usage.appID);
        rows_[i].name->setFullText(kit::qtext(usage.name));
        rows_[i].seconds->setText(kit::format::duration(usage.seconds));
    }
    // The empty label shows exactly when no row does, while the total still shows.
    empty_->setVisible(state.top.empty());
}

}  // namespace kelto
