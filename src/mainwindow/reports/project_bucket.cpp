/*
 * Groups a report's per-day project seconds into one bucket for each unit start and root project.
 * projectBuckets walks each day of the interval and looks up that day's seconds by its day key. It
 * maps the day to the start of its unit, rolls the projects up to their roots through the series,
 * and adds the seconds into a bucket found by id(). Finally, the buckets are ordered by start.
 */
#include "mainwindow/reports/project_bucket.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "core/day_key.h"

namespace kelto {

std::string ProjectBucket::id() const {
    char buffer[64];
    const double seconds1970 = secondsSince1970(start);
    // Fixed notation without a precision gives the shortest text that reads back exactly. If the
    // conversion fails, the text is "nan".
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, seconds1970,
                                      std::chars_format::fixed);
    std::string text = error == std::errc() ? std::string(buffer, end) : std::string("nan");
    // Whole numbers get ".0", so 1700000000 becomes "1700000000.0". Non-finite values are left as
    // they are.
    if (std::isfinite(seconds1970) && text.find('.') == std::string::npos) text += ".0";
    return text + ":" + projectID.value_or("");
}

std::vector<ProjectBucket> projectBuckets(const ReportData& data, CalendarUnit unit,
                                          DateInterval interval, const ProjectSeries& series,
                                          const Calendar& calendar) {
    std::map<std::string, ProjectBucket> byID;
    for (Date day : calendar.starts(CalendarUnit::day, interval)) {
        auto found = data.dailyByProject.find(DayKey::string(day, calendar));
        if (found == data.dailyByProject.end()) continue;
        const auto unitInterval = calendar.dateInterval(unit, day);
        // When the calendar gives no unit interval, the day itself starts the bucket.
        const Date start = unitInterval ? unitInterval->start : day;
        for (const auto& [root, seconds] : series.rolledUp(found->second)) {
            ProjectBucket key{start, root, 0};
            // A repeated id adds its seconds to the existing bucket. The map is ordered by id
            // text, which is not time order ("999.0" sorts after "1000.0"), so the sort by start
            // below is needed.
            auto [it, inserted] = byID.try_emplace(key.id(), key);
            it->second.seconds += seconds;
        }
    }
    std::vector<ProjectBucket> buckets;
    buckets.reserve(byID.size());
    for (auto& [id, bucket] : byID) buckets.push_back(std::move(bucket));
    std::stable_sort(buckets.begin(), buckets.end(),
                     [](const ProjectBucket& a, const ProjectBucket& b) { return a.start < b.start; });
    return buckets;
}

}  // namespace kelto
