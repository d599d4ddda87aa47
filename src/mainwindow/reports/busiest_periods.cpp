/*
 * Lays out three equally stretched statistic cards in a margin-free row and fills them from
 * BusiestPeriodCards. The cards exist from construction, so setStats only rewrites their title,
 * value and detail.
 */
#include "mainwindow/reports/busiest_periods.h"

#include <QHBoxLayout>

#include "mainwindow/reports/busiest_period_cards.h"
#include "mainwindow/reports/stat_card.h"

namespace kelto {

BusiestPeriods::BusiestPeriods(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    for (int i = 0; i < 3; ++i) {
        cards_.push_back(new StatCard("", {}, std::nullopt, std::nullopt, this));
        row->addWidget(cards_.back(), 1, Qt::AlignVCenter);
    }
}

void BusiestPeriods::setStats(const DailyStats& stats, const Calendar& calendar) {
    const auto texts = BusiestPeriodCards::cards(stats, calendar);
    // Bounded by both sizes, so if the counts differ, the extra cards keep their old text.
    for (std::size_t i = 0; i < cards_.size() && i < texts.size(); ++i) {
        cards_[i]->setTitle(texts[i].title);
        cards_[i]->setValue(texts[i].value);
        cards_[i]->setDetail(texts[i].detail);
    }
}

}  // namespace kelto
