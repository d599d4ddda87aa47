#pragma once

#include <QWidget>

#include <vector>

#include "core/calendar.h"
#include "reporting/daily_stats.h"

namespace kelto {

class StatCard;

// The year's busiest day, week and month: three statistic cards in a row, 10 points apart.
class BusiestPeriods : public QWidget {
    Q_OBJECT
public:
    explicit BusiestPeriods(QWidget* parent = nullptr);

    void setStats(const DailyStats& stats, const Calendar& calendar);
    const std::vector<StatCard*>& cards() const { return cards_; }

private:
    std::vector<StatCard*> cards_;
};

}  // namespace kelto
