/*
 * Turns a report's per-hour seconds, keyed by project or by app, into a stacked-column chart and a
 * table for each grouping. HourlyInput::of trims app usage to the top apps. projectEntries and
 * appEntries map each bucket to a segment key and label, and pass the results through merged,
 * which adds together the parts that share an hour and key. legend sets the series order and
 * colours, chart places the entries in 24 columns, and table sorts the rows that have time. views
 * runs this sequence once per grouping and stores each result at the grouping's numeric value.
 */
#include "mainwindow/reports/hourly_chart_data.h"

#include <algorithm>
#include <map>
#include <set>

#include "shell/kit/colors.h"
#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"
#include "shell/kit/qt_text.h"

namespace kelto {
namespace {

// The columns cover hours 0 to 23, and chart drops any entry outside that range.
constexpr int kHours = 24;

// Sums seconds per hour and key, keeping the first label of each; ordered by hour, then key.
std::vector<HourlyEntry> merged(std::vector<HourlyEntry> parts) {
    // The map's order is the output order: by hour, then by key. An empty optional key sorts
    // before every present key.
    std::map<std::pair<int, ProjectKey>, HourlyEntry> byID;
    for (auto& part : parts) {
        // try_emplace copies a part only when its (hour, key) pair is new. A later duplicate adds
        // its seconds and its label is discarded. For example, (9, A, 60 s) and (9, A, 30 s)
        // become one entry of 90 s.
        auto [it, inserted] = byID.try_emplace({part.hour, part.key}, part);
        if (!inserted) it->second.seconds += part.seconds;
    }
    std::vector<HourlyEntry> out;
    out.reserve(byID.size());
    for (auto& [id, entry] : byID) out.push_back(std::move(entry));
    return out;
}

}  // namespace

HourlyInput HourlyInput::of(const std::vector<HourBucket>& byProject,
                            const std::vector<HourBucket>& byApp,
                            const std::vector<AppUsage>& usage) {
    HourlyInput input{byProject, byApp, {}};
    // When usage has fewer than kTopApps apps, all of them are kept. The min keeps begin() + n
    // inside the vector, and the ranking order is kept.
    input.topApps.assign(usage.begin(), usage.begin() + std::ptrdiff_t(std::min(kTopApps, usage.size())));
    return input;
}

// A missing key leaves nothing after the colon, so hour 9 without a key gives "9:".
std::string HourlyEntry::id() const { return std::to_string(hour) + ":" + key.value_or(""); }

namespace HourlyChartData {

std::vector<HourlyEntry> projectEntries(const HourlyInput& input, const ProjectSeries& series) {
    std::vector<HourlyEntry> parts;
    parts.reserve(input.hourlyByProject.size());
    for (const HourBucket& bucket : input.hourlyByProject) {
        // Child projects map to their root here, so several children in the same hour collapse
        // into one entry in merged, labelled with the root's label.
        const ProjectKey root = series.rootID(bucket.key);
        parts.push_back({bucket.hour, root, kit::qtext(series.label(root)), bucket.seconds});
    }
    return merged(std::move(parts));
}

std::vector<HourlyEntry> appEntries(const HourlyInput& input) {
    std::map<std::string, QString> names;
    // If topApps lists an app id twice, the first name wins.
    for (const AppUsage& app : input.topApps) names.try_emplace(app.appID, kit::qtext(app.name));
    const QString other = kit::L("Other apps");
    std::vector<HourlyEntry> parts;
    parts.reserve(input.hourlyByApp.size());
    for (const HourBucket& bucket : input.hourlyByApp) {
        // A bucket with no key, or with an app outside topApps, becomes the keyless "Other apps"
        // part. merged then adds up all such parts within each hour.
        auto name = bucket.key ? names.find(*bucket.key) : names.end();
        if (name == names.end()) {
            parts.push_back({bucket.hour, std::nullopt, other, bucket.seconds});
        } else {
            parts.push_back({bucket.hour, bucket.key, name->second, bucket.seconds});
        }
    }
    return merged(std::move(parts));
}

std::vector<HourlyEntry> entries(const HourlyInput& input, const ProjectSeries& series,
                                 HourlyGrouping grouping) {
    // Any grouping other than app takes the project path.
    return grouping == HourlyGrouping::app ? appEntries(input) : projectEntries(input, series);
}

std::vector<ChartSeries> legend(const HourlyInput& input, const ProjectSeries& series,
                                HourlyGrouping grouping, const std::vector<HourlyEntry>& entries) {
    std::vector<ChartSeries> out;
    if (grouping == HourlyGrouping::app) {
        const auto palette = kit::hourlyPalette();
        std::set<std::string> seen;
        for (const AppUsage& app : input.topApps) {
            // A repeated app id is skipped before anything is pushed, so it uses no palette slot.
            // Colours go by position in out and wrap around through the modulo when there are more
            // apps than colours.
            if (!seen.insert(app.appID).second) continue;
            out.push_back({app.appID, kit::qtext(app.name),
                           ChartColor::of(palette[out.size() % palette.size()])});
        }
        // "Other apps" is added only when some entry has no key, so an empty entries list gives no
        // "Other apps" item.
        const bool hasOther = std::any_of(entries.begin(), entries.end(),
                                          [](const HourlyEntry& e) { return !e.key; });
        if (hasOther) out.push_back({std::nullopt, kit::L("Other apps"), ChartColor::of(kit::NamedColor::gray, 0.5)});
        return out;
    }
    // Totals come from the raw hourly buckets rolled up to roots, not from the entries.
    // series.ordered decides the order of the legend.
    std::map<ProjectKey, double> totals;
    for (const HourBucket& bucket : input.hourlyByProject) totals[series.rootID(bucket.key)] += bucket.seconds;
    for (const ProjectKey& key : series.ordered(totals)) {
        out.push_back({key, kit::qtext(series.label(key)), ChartColor::of(series.color(key))});
    }
    return out;
}

StackedChartData chart(const std::vector<HourlyEntry>& entries, std::vector<ChartSeries> legend,
                       const Calendar& calendar) {
    std::vector<QString> labels(kHours);
    // Only hours 0, 3, …, 21 get a label, eight in all. The other columns keep an empty QString.
    for (int hour = 0; hour < kHours; hour += 3) labels[std::size_t(hour)] = hourLabel(hour, calendar);
    std::vector<ChartMark> marks;
    marks.reserve(entries.size());
    for (const HourlyEntry& e : entries) {
        if (e.hour < 0 || e.hour >= kHours) continue;
        marks.push_back({std::size_t(e.hour), e.key, e.seconds});
    }
    return stackedChart(std::move(labels), marks, std::move(legend));
}

ChartTableText table(const std::vector<HourlyEntry>& entries, HourlyGrouping grouping) {
    ChartTableText text;
    text.summary = kit::L("Time by hour of the day");
    text.columns = {kit::L("Hour"), kit::L(grouping == HourlyGrouping::app ? "App" : "Project"),
                    kit::L("Time")};
    std::vector<const HourlyEntry*> rows;
    for (const HourlyEntry& e : entries) {
        // Entries with zero or negative seconds get no row.
        if (e.seconds > 0) rows.push_back(&e);
    }
    // Labels in code-point order, as plain text compares.
    std::stable_sort(rows.begin(), rows.end(), [](const HourlyEntry* a, const HourlyEntry* b) {
        // Within an hour, rows are ordered by label. stable_sort keeps merged's key order when
        // labels are equal, such as two top apps that share a name.
        if (a->hour != b->hour) return a->hour < b->hour;
        return a->label.toStdString() < b->label.toStdString();
    });
    for (const HourlyEntry* e : rows) {
        text.rows.push_back({ChartTableFormat::hour(e->hour), e->label, kit::format::duration(e->seconds)});
    }
    return text;
}

HourlyViews views(const HourlyInput& input, const ProjectSeries& series, const Calendar& calendar) {
    HourlyViews out;
    // The project grouping is built first, then the app grouping. Each is stored at the index
    // HourlyViews::of reads.
    for (const HourlyGrouping grouping : {HourlyGrouping::project, HourlyGrouping::app}) {
        // legend receives these same entries, so "Other apps" appears only if this grouping
        // produced such a segment.
        const auto shown = entries(input, series, grouping);
        out.byGrouping[static_cast<std::size_t>(grouping)] = {
            chart(shown, legend(input, series, grouping, shown), calendar),
            table(shown, grouping)};
    }
    return out;
}

QString hourLabel(int hour, const Calendar& calendar) {
    // The date is built and formatted in the same zero-offset calendar, so the hour that is
    // formatted is the hour that was passed in.
    const Calendar fixed = Calendar::fixedOffset(0, calendar.locale());
    return kit::format::date(fixed.date(2001, 1, 1, hour), "j", fixed);
}

}  // namespace HourlyChartData
}  // namespace kelto
