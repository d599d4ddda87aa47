#include "storage/activity_search.h"

#include "core/context_presentation.h"
#include "core/text.h"
#include "storage/rollups.h"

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
namespace {

std::optional<std::string> optionalText(const SQLite::Column& column) {
    if (column.isNull()) return std::nullopt;
    return column.getString();
}

}  // namespace

std::string escapeLike(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    return out;
}

std::vector<SearchResult> search(db::Connection& db, std::string_view text, std::int64_t limit) {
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
            "       SUM(s.ended_at - s.started_at) AS seconds\n"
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
        db::NamedArguments{{":p", pattern}, {":limit", limit}});
    std::vector<SearchResult> out;
    while (st.executeStep()) {
        auto type = optionalText(st.getColumn("context_type"));
        out.push_back(SearchResult{
            .day = st.getColumn("day").getString(),
            .firstStart = dateFromSecondsSince1970(st.getColumn("first_start").getDouble()),
            .appID = st.getColumn("app_id").getString(),
            .appName = st.getColumn("app_name").getString(),
            .type = type ? parseEnum<ContextType>(*type) : std::nullopt,
            .value = optionalText(st.getColumn("context_value")),
            .title = optionalText(st.getColumn("window_title")),
            .seconds = st.getColumn("seconds").getDouble(),
        });
    }
    return out;
}

}  // namespace kelto::ActivitySearch
