#pragma once

#include <vector>

#include "core/calendar.h"
#include "mainwindow/reports/stat_card_text.h"
#include "reporting/daily_stats.h"

// The year's busiest day, week and month as three statistic cards.
namespace kelto::BusiestPeriodCards {

std::vector<StatCardText> cards(const DailyStats& stats, const Calendar& calendar);

}  // namespace kelto::BusiestPeriodCards
