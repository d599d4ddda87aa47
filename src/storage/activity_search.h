#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/activity_segment.h"
#include "core/date.h"
#include "db/query.h"

namespace kelto {

// The live segments of one local day, app and context that matched a search.
struct SearchResult {
    std::string day;
    // Start of the group's earliest segment.
    Date firstStart;
    std::string appID;
    std::string appName;
    // Type, value and title of the group's earliest segment.
    std::optional<ContextType> type;
    std::optional<std::string> value;
    std::optional<std::string> title;
    // Full lengths of the group's segments, not cut at midnight, each counted as the daily
    // totals count it (a far-ahead end guarded the same way, none below zero).
    double seconds = 0;

    // day "|" app "|" value, else title, else "".
    std::string id() const;
    // The context's short label, else the title, else the app name.
    std::string label() const;
    bool operator==(const SearchResult&) const = default;
};

}  // namespace kelto

namespace kelto::ActivitySearch {

// Longer texts are searched for by their first this many characters: a pattern many times
// longer is too complex for LIKE, and no title holds such a text.
inline constexpr std::size_t kMaxTextCharacters = 1000;

// Live segments whose context value, window title or app name contains the text (ASCII letters
// in any case, everything else exactly), one row per local day, app and context: newest day
// first, then most seconds (each segment's as the day totals count it); at most `limit` rows.
// Blank text gives no rows and runs nothing; a text past kMaxTextCharacters is cut to them. Reads
// the segments the text index names (texts of three characters or more) or the newest segments
// first, and every segment only when neither settles the rows (or the index is still being built);
// the rows are those of scan() either way.
std::vector<SearchResult> search(db::Connection& db, std::string_view text, std::int64_t limit);
// The same rows from a test of every live segment.
std::vector<SearchResult> scan(db::Connection& db, std::string_view text, std::int64_t limit);

// The text with "\", "%" and "_" escaped by a backslash, for LIKE ... ESCAPE '\'.
std::string escapeLike(std::string_view text);

}  // namespace kelto::ActivitySearch
