#pragma once

#include <vector>

#include "core/calendar.h"
#include "mainwindow/reports/project_bucket.h"
#include "mainwindow/reports/stacked_chart.h"

namespace kelto {

// Project time per day, week or month of a period as stacked columns over a fixed time axis
// (columns without time keep their place), with the legend at the bottom leading edge, and the
// same buckets as a table.
class ProjectStackChart : public StackedChart {
    Q_OBJECT
public:
    static constexpr int kDefaultHeight = 180;

    explicit ProjectStackChart(int height = kDefaultHeight, QWidget* parent = nullptr);

    // `domain` is the extent of the time axis; `unit` the span of one column.
    void setBuckets(const std::vector<ProjectBucket>& buckets, CalendarUnit unit,
                    DateInterval domain, const ProjectSeries& series, const Calendar& calendar);
};

}  // namespace kelto
