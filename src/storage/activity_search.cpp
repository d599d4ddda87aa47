#include "storage/activity_search.h"

#include "core/context_presentation.h"
#include "core/text.h"
#include "db/row.h"
#include "storage/rollups.h"
#include "storage/segment_overlap.h"

namespace kelto {

std::string SearchResult::id() const {
    return day + "|" + appID + "|" + (value ? *value : title ? *title : std::string());
}

std::string SearchResult::label() const {
    if (auto shortLabel = ContextPresentation::shortLabel(type, value, std::nullopt)) {
        return *shortLabel;
    }
    return title ? *title : appName;
}

}  // namespace kelto

namespace kelto::ActivitySearch {

std::string escapeLike(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    return out;
}

std::vector<SearchResult> search(db::Connection& db, std::string_view text, std::int64_t limit,
                                 Date now) {
    const std::string trimmed = text::trimmingWhitespaceAndNewlines(text);
    if (trimmed.empty()) return {};
    const std::string pattern = "%" + escapeLike(trimmed) + "%";
    // Every live segment is read, so the test of each row is kept cheap: the app name is matched
    // once per app rather than joined and matched per segment (an app without a row goes by its
    // bundle identifier), and a window title equal to the context value is not matched twice.
    auto st = db::prepare(
        db,
        "SELECT " + std::string(Rollups::dayExpression) +
            " AS day, MIN(s.started_at) AS first_start, s.app_id,\n"
            "       COALESCE(a.name, s.app_id) AS app_name, s.context_type, s.context_value, "
            "s.window_title,\n"
            "       SUM(" +
            SegmentOverlap::clippedSeconds("s.started_at", ":now") +
            ") AS seconds\n"
            "FROM activity_segment s\n"
            "LEFT JOIN app a ON a.id = s.app_id\n"
            "WHERE s.deleted = 0\n"
            "  AND (s.context_value LIKE :p ESCAPE '\\'\n"
            "       OR (s.window_title IS NOT s.context_value AND s.window_title LIKE :p ESCAPE "
            "'\\')\n"
            "       OR s.app_id IN (SELECT id FROM app WHERE name LIKE :p ESCAPE '\\')\n"
            "       OR (s.app_id LIKE :p ESCAPE '\\' AND s.app_id NOT IN (SELECT id FROM app)))\n"
            "GROUP BY day, s.app_id, COALESCE(s.context_value, s.window_title, '')\n"
            "ORDER BY day DESC, seconds DESC\n"
            "LIMIT :limit",
        db::NamedArguments{{":p", pattern}, {":limit", limit}, {":now", secondsSince1970(now)}});
    std::vector<SearchResult> out;
    while (st.executeStep()) {
        const db::Row row(st);
        auto type = row.optionalText("context_type");
        out.push_back(SearchResult{
            .day = row.text("day"),
            .firstStart = dateFromSecondsSince1970(row.real("first_start")),
            .appID = row.text("app_id"),
            .appName = row.text("app_name"),
            .type = coding::readOptionalEnum<ContextType>(type, "contextType"),
            .value = row.optionalText("context_value"),
            .title = row.optionalText("window_title"),
            .seconds = row.real("seconds"),
        });
    }
    return out;
}

}  // namespace kelto::ActivitySearch
