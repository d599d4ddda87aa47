#pragma once

#include <QString>

#include <string>
#include <vector>

#include "shell/kit/colors.h"
#include "storage/app_usage.h"

namespace kelto {

// One line of the app chart: an app, or the aggregate of the apps after the first ones. The
// aggregate is told by its flag, not by its name or an empty id, so an app that happens to be
// named "Other apps" stays an app of its own.
struct AppChartRow {
    std::string appID;
    QString name;
    double seconds = 0;
    bool isOther = false;

    bool operator==(const AppChartRow&) const = default;
};

namespace AppChartRows {

inline constexpr int kDefaultLimit = 8;

// `usage` itself when it has at most `limit` entries (a limit below 1 counts as 1); otherwise
// its first limit - 1 entries and the localized "Other apps" holding the seconds of the rest,
// always last. Nothing is sorted.
std::vector<AppChartRow> rows(const std::vector<AppUsage>& usage, int limit = kDefaultLimit);
// The seconds that fill a whole bar: the largest row's, or 1 without rows.
double barScale(const std::vector<AppChartRow>& rows);
// Each row's share of the rows' total as a whole percentage in the user's locale, rounded
// half-even; every share is 0 when the total is not positive.
std::vector<QString> shares(const std::vector<AppChartRow>& rows);
std::vector<QString> shares(const std::vector<AppChartRow>& rows, const std::string& locale);
// The donut colour of the row at `index`: ten colours, then again from blue.
kit::NamedColor donutColor(std::size_t index);

}  // namespace AppChartRows
}  // namespace kelto
