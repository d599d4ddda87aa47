/*
 * Prepares app usage for the chart. rows keeps the leading apps and folds the rest into one "Other
 * apps" row. barScale gives the seconds of a full bar, shares gives each row's percentage, and
 * donutColor cycles through the palette by row index.
 */
#include "mainwindow/reports/app_chart_rows.h"

#include <algorithm>

#include "core/user_locale.h"
#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"
#include "shell/kit/qt_text.h"

namespace kelto::AppChartRows {

std::vector<AppChartRow> rows(const std::vector<AppUsage>& usage, int limit) {
    const std::size_t most = std::size_t(std::max(1, limit));
    std::vector<AppChartRow> out;
    // With 10 apps and a limit of 8, the first 7 are shown and "Other apps" holds the last 3, for
    // 8 rows in all. With exactly 8 apps there is no "Other apps" row. With a limit of 0 or 1,
    // "Other apps" holds everything unless there is at most one app.
    const std::size_t shown = usage.size() <= most ? usage.size() : most - 1;
    out.reserve(shown + 1);
    for (std::size_t i = 0; i < shown; ++i) {
        out.push_back({usage[i].appID, kit::qtext(usage[i].name), usage[i].seconds, false});
    }
    if (shown < usage.size()) {
        double rest = 0;
        for (std::size_t i = shown; i < usage.size(); ++i) rest += usage[i].seconds;
        out.push_back({std::string(), kit::L("Other apps"), rest, true});
    }
    return out;
}

double barScale(const std::vector<AppChartRow>& rows) {
    if (rows.empty()) return 1;
    double most = rows.front().seconds;
    for (const auto& row : rows) most = std::max(most, row.seconds);
    return most;
}

std::vector<QString> shares(const std::vector<AppChartRow>& rows, const std::string& locale) {
    double total = 0;
    // The total includes the "Other apps" row, so the shares cover all of the usage.
    for (const auto& row : rows) total += row.seconds;
    std::vector<QString> out;
    out.reserve(rows.size());
    for (const auto& row : rows) {
        out.push_back(kit::format::percent(total > 0 ? row.seconds / total : 0, locale));
    }
    return out;
}

std::vector<QString> shares(const std::vector<AppChartRow>& rows) {
    return shares(rows, UserLocale::numbers());
}

kit::NamedColor donutColor(std::size_t index) {
    const auto palette = kit::donutPalette();
    // The modulo wraps the index: index 10 of a ten-colour palette takes colour 0.
    return palette[index % palette.size()];
}

}  // namespace kelto::AppChartRows
