#include "storage/activity_search.h"

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>

#include "core/context_presentation.h"
#include "core/text.h"
#include "db/row.h"
#include "storage/activity_search_index.h"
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

std::string escapeLike(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    return out;
}

namespace {

// Under this many candidates from the index, they are read at once; up to the limit, unless
// reading the newest segments first foretells fewer rows. Past it, newest first.
constexpr std::int64_t kFewCandidates = 2000;
constexpr std::int64_t kCandidateLimit = 100000;
// A candidate costs about as much as this many segments read in start order: its page is read
// for it alone.
constexpr std::int64_t kCandidateCost = 6;
// The first window of newest-first reading, and the widest of those that read every segment.
constexpr double kFirstWindowSeconds = 2 * 86400.0;
constexpr double kWidestWindowSeconds = 96 * 86400.0;
// The most segments read newest first for a text of one or two characters before its
// candidates are read instead.
constexpr std::int64_t kShortTextSegments = 20000;
// A window through the index reaches back to at least this many of the newest candidates.
constexpr std::int64_t kReachCandidates = 1000;

// The segments of the apps whose name contains the text, or whose identifier does when they
// have no row: the app identifiers are walked one index seek each.
const std::string kAppRowids =
    "SELECT rowid FROM activity_segment WHERE app_id IN (\n"
    "  WITH RECURSIVE ids(id) AS (\n"
    "    SELECT MIN(app_id) FROM activity_segment\n"
    "    UNION ALL SELECT (SELECT MIN(app_id) FROM activity_segment WHERE app_id > ids.id)\n"
    "    FROM ids WHERE ids.id IS NOT NULL)\n"
    "  SELECT id FROM ids WHERE id IN (SELECT id FROM app WHERE name LIKE :p ESCAPE '\\')\n"
    "    OR (id LIKE :p ESCAPE '\\' AND id NOT IN (SELECT id FROM app)))";

// What the index gives for a text: `match` names the rows that may hold it; with `tails`, also
// tail rows (rowid -segment). `usable` is false when the index cannot tell.
// No term starts with the text (":q" bound all the same).
const std::string kNoRowids = "SELECT NULL WHERE 0 AND :q";

struct IndexRowids {
    bool usable = false;
    std::string match;
    bool tails = false;

    // Every candidate segment's rowid.
    std::string all() const {
        if (match.empty()) return kNoRowids;
        return std::string(tails ? "SELECT abs(rowid)" : "SELECT rowid") +
               " FROM segment_search WHERE segment_search MATCH :q";
    }
    // The newest `count` candidates by rowid (with tails, up to twice as many).
    std::string newest(std::int64_t count) const {
        if (match.empty()) return kNoRowids;
        const std::string limit = " LIMIT " + std::to_string(count);
        std::string sql = "SELECT rowid FROM segment_search WHERE segment_search MATCH :q AND "
                          "rowid > 0 ORDER BY rowid DESC" + limit;
        if (tails) {
            sql = "SELECT * FROM (" + sql + ") UNION ALL SELECT * FROM (SELECT -rowid FROM "
                  "segment_search WHERE segment_search MATCH :q AND rowid < 0 ORDER BY rowid" +
                  limit + ")";
        }
        return sql;
    }
    // Those from `first` on; FTS5 reads only that part of each list.
    std::string from(const std::string& first) const {
        if (match.empty()) return kNoRowids;
        std::string sql =
            "SELECT rowid FROM segment_search WHERE segment_search MATCH :q AND rowid >= " + first;
        if (tails) {
            sql += " UNION ALL SELECT -rowid FROM segment_search WHERE segment_search MATCH :q "
                   "AND rowid <= -" + first;
        }
        return sql;
    }
};

// The segments from :from on that the index or an app's name says may match, read by rowid:
// the index gives only its candidates from :first, the window's first rowid, on.
std::string windowCandidates(const IndexRowids& index) {
    return "+started_at >= :from\n"
           "      AND rowid IN (" + index.from(":first") + "\n        UNION ALL " + kAppRowids +
           " AND started_at >= :from)";
}

// The gaps among the rowids of the segments before a window looked up, at most: past them, the
// first rowid after the last one looked up is the window's lower bound.
constexpr int kGapLookups = 16;

// Rowids given in increasing order, kept as their first, their last and their first gaps.
class RowidRun {
public:
    // False, keeping nothing, for a rowid not above the last one.
    bool add(std::int64_t rowid) {
        if (first_ && rowid <= last_) return false;
        if (!first_) {
            first_ = rowid;
        } else if (rowid != last_ + 1 && gaps_.size() <= kGapLookups) {
            gaps_.emplace_back(last_, rowid);
        }
        last_ = rowid;
        return true;
    }

    // The first rowid of a segment not among them, or a rowid below it: each gap among them is
    // looked up in the table until one holds a segment (an erased segment leaves a gap that
    // holds none).
    std::int64_t firstRowidNotAmong(db::Connection& db) const {
        const auto lowest =
            db::fetchOne<std::int64_t>(db, "SELECT MIN(rowid) FROM activity_segment");
        if (!lowest) return std::numeric_limits<std::int64_t>::max();
        if (!first_ || *first_ != *lowest) return *lowest;
        for (std::size_t i = 0; i < gaps_.size(); ++i) {
            const auto [after, before] = gaps_[i];
            if (i == kGapLookups) return after + 1;
            if (auto found = db::fetchOne<std::int64_t>(
                    db,
                    "SELECT rowid FROM activity_segment WHERE rowid > ? AND rowid < ? "
                    "ORDER BY rowid LIMIT 1",
                    after, before)) {
                return *found;
            }
        }
        return last_ == std::numeric_limits<std::int64_t>::max() ? last_ : last_ + 1;
    }

private:
    std::optional<std::int64_t> first_;
    std::int64_t last_ = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> gaps_;
};

// The first rowid of the segments from `from` on, or a rowid below it, from the entries of
// idx_segment_start on the shorter side of `from`: those of the window (their least rowid), or
// those before it (the first rowid missing from them). Segments are mostly stored in start order,
// so that the rowids before the window come in increasing order and are only followed; a segment
// stored out of that order counts either way (they are then sorted).
std::int64_t firstRowid(db::Connection& db, double from, double oldest, double newest) {
    if (from - oldest < newest - from) {
        const std::string earlier =
            "SELECT rowid FROM activity_segment INDEXED BY idx_segment_start WHERE started_at < ?";
        RowidRun run;
        bool ordered = true;
        {
            auto st = db::prepare(db, earlier, from);
            while (ordered && st.executeStep()) ordered = run.add(st.getColumn(0).getInt64());
        }
        if (!ordered) {
            std::vector<std::int64_t> rowids;
            auto st = db::prepare(db, earlier, from);
            while (st.executeStep()) rowids.push_back(st.getColumn(0).getInt64());
            std::sort(rowids.begin(), rowids.end());
            run = {};
            for (std::int64_t rowid : rowids) run.add(rowid);
        }
        return run.firstRowidNotAmong(db);
    }
    return db::fetchOne<std::int64_t>(db,
                                      "SELECT MIN(+rowid) FROM activity_segment INDEXED BY "
                                      "idx_segment_start WHERE started_at >= ?",
                                      from)
        .value_or(std::numeric_limits<std::int64_t>::max());
}

// The first rowid of the segments from `from` on, that of the segments from `later` on being
// `laterFirst`: only the segments between the two are read.
std::int64_t firstRowidBefore(db::Connection& db, double from, double later,
                              std::int64_t laterFirst) {
    const auto between = db::fetchOne<std::int64_t>(
        db,
        "SELECT MIN(+rowid) FROM activity_segment INDEXED BY idx_segment_start "
        "WHERE started_at >= ? AND started_at < ?",
        from, later);
    return std::min(laterFirst, between.value_or(std::numeric_limits<std::int64_t>::max()));
}

// The statement of every search; `segments`, when given, a condition that holds for at least
// the segments that match. Every row is still tested by LIKE, so the rows are the same either
// way. They are also visited in the same order, that of the scan (which walks
// idx_segment_interval): a group's first segment among equal starts, and its sum of seconds,
// depend on it.
std::string statement(const std::string& segments) {
    // The test of each row is kept cheap: the app name is matched once per app rather than
    // joined and matched per segment (an app without a row goes by its bundle identifier), and
    // a window title equal to the context value is not matched twice.
    return "SELECT " + std::string(Rollups::dayExpression) +
           " AS day, MIN(s.started_at) AS first_start, s.app_id,\n"
           "       COALESCE(a.name, s.app_id) AS app_name, s.context_type, s.context_value, "
           "s.window_title,\n"
           "       SUM(" +
           Rollups::countedSeconds(Rollups::Placed::always) +
           ") AS seconds\n"
           "FROM " +
           (segments.empty()
                ? std::string("activity_segment")
                // The LIMIT keeps the outer "deleted = 0" out of the subquery: given it,
                // SQLite no longer sees that idx_segment_interval yields this order and sorts
                // every row it reads. Only the columns read below are sorted.
                : "(SELECT started_at, ended_at, tz_offset, app_id, context_type, context_value, "
                  "window_title, deleted FROM activity_segment WHERE " + segments +
                      "\n      ORDER BY started_at, ended_at, app_id, project_id, deleted, rowid"
                      " LIMIT -1)") +
           " s\n"
           "LEFT JOIN app a ON a.id = s.app_id\n"
           "WHERE s.deleted = 0\n"
           "  AND (s.context_value LIKE :p ESCAPE '\\'\n"
           "       OR (s.window_title IS NOT s.context_value AND s.window_title LIKE :p ESCAPE "
           "'\\')\n"
           "       OR s.app_id IN (SELECT id FROM app WHERE name LIKE :p ESCAPE '\\')\n"
           "       OR (s.app_id LIKE :p ESCAPE '\\' AND s.app_id NOT IN (SELECT id FROM app)))\n"
           "GROUP BY day, s.app_id, COALESCE(s.context_value, s.window_title, '')\n"
           "ORDER BY day DESC, seconds DESC\n"
           "LIMIT :limit";
}

std::vector<SearchResult> results(db::Connection& db, const std::string& sql,
                                  const db::NamedArguments& arguments) {
    auto st = db::prepare(db, sql, arguments);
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

struct Query {
    std::string pattern;
    std::int64_t limit;

    db::NamedArguments arguments(db::NamedArguments more = {}) const {
        more.insert(more.end(), {{":p", pattern}, {":limit", limit}});
        return more;
    }
};

std::int64_t countUpTo(db::Connection& db, const std::string& rowids, std::int64_t count,
                       const db::NamedArguments& arguments) {
    return db::fetchOne<std::int64_t>(
               db, "SELECT COUNT(*) FROM (" + rowids + " LIMIT " + std::to_string(count) + ")",
               arguments)
        .value_or(0);
}

// The index's candidates and the matching apps' segments, counted only as far as a question
// needs (a text common long ago has hundreds of thousands), and each count once: a search asks
// again as its windows widen. Up to kListedCandidates their rowids are kept, so that reading
// them all walks the index's lists no more.
constexpr std::int64_t kListedCandidates = 4 * kFewCandidates;
// Candidates foretold at this many times a budget are not counted against it.
constexpr std::int64_t kForetoldMargin = 4;
class Candidates {
public:
    Candidates(const Query& query, const IndexRowids& index) : query_(query), index_(index) {}

    // Whether they are fewer than `count`.
    bool fewerThan(db::Connection& db, std::int64_t count) {
        if (count <= 0) return false;
        if (exactly_) return *exactly_ < count;
        if (count <= atLeast_) return false;
        const std::int64_t all =
            count <= kListedCandidates ? list(db, count) : this->count(db, count);
        if (all < count) {
            exactly_ = all;
            return true;
        }
        atLeast_ = count;
        return false;
    }

    // Whether the rowids listed so far, spread as they are over the rowids of all segments,
    // foretell at least `count` of them: a text common in the oldest segments is not counted
    // through, where the count only weighs reading them all against reading windows.
    bool foretellAtLeast(db::Connection& db, std::int64_t count) const {
        if (indexDone_ || index_.tails || fromIndex_ == 0) return false;
        auto st = db::prepare(db, "SELECT (SELECT MIN(rowid) FROM activity_segment), "
                                  "(SELECT MAX(rowid) FROM activity_segment)");
        if (!st.executeStep() || st.getColumn(0).isNull()) return false;
        const double lowest = static_cast<double>(st.getColumn(0).getInt64());
        const double span = static_cast<double>(st.getColumn(1).getInt64()) - lowest + 1;
        const double listedSpan = static_cast<double>(lastListed_) - lowest + 1;
        return listedSpan > 0 &&
               static_cast<double>(fromIndex_) * span / listedSpan >= static_cast<double>(count);
    }

    // Their rows.
    std::vector<SearchResult> read(db::Connection& db) const {
        if (exactly_ && static_cast<std::int64_t>(listed_.size()) == *exactly_) {
            std::string ids = "[";
            for (std::int64_t rowid : listed_) {
                if (ids.size() > 1) ids += ',';
                ids += std::to_string(rowid);
            }
            ids += ']';
            return results(db, statement("rowid IN (SELECT value FROM json_each(:rowids))"),
                           query_.arguments({{":rowids", ids}}));
        }
        return results(db, statement("rowid IN (" + index_.all() + " UNION ALL " + kAppRowids + ")"),
                       query_.arguments({{":q", index_.match}}));
    }

private:
    // How many, up to `upTo`.
    std::int64_t count(db::Connection& db, std::int64_t upTo) const {
        const std::int64_t texts = countUpTo(db, index_.all(), upTo, {{":q", index_.match}});
        return texts < upTo
                   ? texts + countUpTo(db, kAppRowids, upTo - texts, {{":p", query_.pattern}})
                   : upTo;
    }
    // The same, keeping their rowids. A longer list goes on from the index's last rowid listed
    // (its lists are walked in rowid order), and lists the apps' segments again after it.
    std::int64_t list(db::Connection& db, std::int64_t upTo) {
        listed_.resize(fromIndex_);
        if (!indexDone_ && index_.match.empty()) indexDone_ = true;
        if (!indexDone_) {
            const auto left = upTo - static_cast<std::int64_t>(listed_.size());
            auto st = db::prepare(
                db,
                "SELECT rowid FROM segment_search WHERE segment_search MATCH :q AND rowid > :after "
                "ORDER BY rowid LIMIT " + std::to_string(left),
                db::NamedArguments{{":q", index_.match}, {":after", lastListed_}});
            std::int64_t n = 0;
            while (st.executeStep()) {
                lastListed_ = st.getColumn(0).getInt64();
                listed_.push_back(index_.tails ? std::abs(lastListed_) : lastListed_);
                ++n;
            }
            indexDone_ = n < left;
            fromIndex_ = listed_.size();
        }
        if (indexDone_) {
            const auto left = upTo - static_cast<std::int64_t>(listed_.size());
            auto st = db::prepare(db, kAppRowids + " LIMIT " + std::to_string(left),
                                  db::NamedArguments{{":p", query_.pattern}});
            while (left > 0 && st.executeStep()) listed_.push_back(st.getColumn(0).getInt64());
        }
        return static_cast<std::int64_t>(listed_.size());
    }

    const Query& query_;
    const IndexRowids& index_;
    std::int64_t atLeast_ = 0;
    std::optional<std::int64_t> exactly_;
    // The index's rowids first (fromIndex_ of them, up to lastListed_; all once indexDone_), then
    // the apps' segments.
    std::vector<std::int64_t> listed_;
    std::size_t fromIndex_ = 0;
    std::int64_t lastListed_ = std::numeric_limits<std::int64_t>::min();
    bool indexDone_ = false;
};

using OverBudget = std::function<bool(std::int64_t segments)>;

// About how many segments start from `from` on: the rowids from the first of them by start to
// the last stored (segments are mostly stored in start order; erased rowids count). What a
// window of them costs, in one seek instead of a walk over their entries; no row depends on it.
std::int64_t segmentsFrom(db::Connection& db, double from) {
    // In real numbers: rowids may lie far apart.
    const double span =
        db::fetchOne<double>(db,
                             "SELECT (SELECT MAX(rowid) FROM activity_segment) * 1.0 - (SELECT "
                             "rowid FROM activity_segment INDEXED BY idx_segment_start WHERE "
                             "started_at >= ? ORDER BY started_at LIMIT 1) + 1",
                             from)
            .value_or(0);
    return static_cast<std::int64_t>(std::clamp(span, 0.0, 1e15));
}

// The rows from the newest segments, in windows of growing length, once the day of the last row
// is certain to hold no segment from before the window: none starts before it and lies more
// than kOffsetBound from UTC. Only when no segment lies further than that. None either when
// `overBudget` says so of the segments the rows found so far foretell for the window, or,
// reading every segment of a window, one wider than kWidestWindowSeconds; through the index,
// windows widen back to the first segment, and none when they reach it (all candidates are then
// read). With an index, a window reads only the segments the index or an app's name gives.
std::optional<std::vector<SearchResult>> searchNewestFirst(db::Connection& db, const Query& query,
                                                           const IndexRowids* index,
                                                           const OverBudget& overBudget) {
    auto newest = db::fetchOne<double>(
        db,
        "SELECT started_at FROM activity_segment WHERE started_at <= 1e308 "
        "ORDER BY started_at DESC LIMIT 1");
    auto oldest = db::fetchOne<double>(
        db,
        "SELECT started_at FROM activity_segment WHERE started_at >= -1e308 "
        "ORDER BY started_at LIMIT 1");
    if (!newest || !oldest) return std::nullopt;
    std::int64_t reachCount = kReachCandidates;
    // The last window's start and first rowid: a wider one reads only the segments it adds.
    std::optional<std::pair<double, std::int64_t>> last;
    for (double window = kFirstWindowSeconds;;) {
        const double from = *newest - window;
        if (index && from <= *oldest) return std::nullopt;
        std::int64_t first = 0;
        if (index) {
            first = last && (last->first - from) <= (from - *oldest)
                        ? firstRowidBefore(db, from, last->first, last->second)
                        : firstRowid(db, from, *oldest, *newest);
            last = {from, first};
        }
        auto rows =
            !index
                ? results(db, statement("started_at >= :from"), query.arguments({{":from", from}}))
                : results(
                      db, statement(windowCandidates(*index)),
                      query.arguments({{":from", from}, {":first", first}, {":q", index->match}}));
        const auto found = static_cast<std::int64_t>(rows.size());
        if (found == query.limit) {
            auto earliestUnsure = db::fetchOne<std::string>(
                db, "SELECT strftime('%Y-%m-%d', ? + ?, 'unixepoch')", from,
                ActivitySearchIndex::kOffsetBound);
            if (earliestUnsure && rows.back().day > *earliestUnsure) return rows;
        }
        if (!index && window >= kWidestWindowSeconds) return std::nullopt;
        // Wide enough for the rows missing at the rate found so far, with some to spare.
        const double needed = found == 0 ? 16.0 : 1.5 * static_cast<double>(query.limit) / found;
        double next = window * std::clamp(needed, 1.5, 16.0);
        if (overBudget) {
            const double foretold = std::min(window * needed, 4 * kWidestWindowSeconds);
            if (overBudget(segmentsFrom(db, *newest - foretold))) return std::nullopt;
        }
        if (index && (found == 0 || next > kWidestWindowSeconds)) {
            // Through the index a window costs its candidates, not its length: one that held no
            // row, or would grow wide, reaches back to the newest candidates by rowid (segments
            // are mostly stored in start order) that the rows found so far call for, and no
            // further. A text common long ago and rare lately then reads as many of its old
            // candidates as the first page needs, not all of them.
            std::optional<double> reach;
            for (int widened = 0;
                 widened < (found == 0 ? 1 : 2) && (!reach || *newest - *reach <= window);
                 ++widened) {
                if (widened > 0) {
                    reachCount = static_cast<std::int64_t>(static_cast<double>(reachCount) *
                                                           std::clamp(needed, 1.5, 16.0));
                }
                // The start of the oldest by rowid; only a window's length follows from it.
                reach = db::fetchOne<double>(
                    db,
                    "WITH c(r) AS (" + index->newest(reachCount) +
                        ") SELECT started_at FROM activity_segment WHERE rowid = (SELECT MIN(r) "
                        "FROM c)",
                    db::NamedArguments{{":q", index->match}});
                if (!reach) break;
            }
            if (reach && *newest - *reach > window) {
                next = found == 0 ? std::max(next, *newest - *reach)
                                  : std::min(next, *newest - *reach);
            }
        }
        window = index ? next : std::min(kWidestWindowSeconds, next);
    }
}

// The index's rows for a text of one or two characters: those of every term that starts with
// it (the tail rows give each text's last characters such terms). The terms are folded as the
// tokenizer folds them; LIKE ignores the case of ASCII letters only, so the forms tried are
// ASCII lower-cased, any other character as it is, case-folded and lower-cased, which holds at
// least the tokenizer's fold. None for an invalid or overlong text.
std::optional<std::string> shortTextMatch(db::Connection& db, std::string_view text) {
    std::vector<std::vector<std::string>> forms;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(text.size());) {
        UChar32 c = 0;
        U8_NEXT(text.data(), i, static_cast<std::int32_t>(text.size()), c);
        if (c <= 0 || forms.size() == 2) return std::nullopt;
        std::vector<UChar32> codes;
        if (c < 0x80) {
            codes = {c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c};
        } else {
            codes = {c, u_foldCase(c, U_FOLD_CASE_DEFAULT), u_tolower(c)};
        }
        auto& out = forms.emplace_back();
        for (UChar32 code : codes) {
            char bytes[U8_MAX_LENGTH];
            std::int32_t n = 0;
            U8_APPEND_UNSAFE(bytes, n, code);
            std::string form(bytes, static_cast<std::size_t>(n));
            if (std::find(out.begin(), out.end(), form) == out.end()) out.push_back(form);
        }
    }
    if (forms.empty()) return std::nullopt;
    std::vector<std::string> prefixes = forms[0];
    if (forms.size() == 2) {
        std::vector<std::string> pairs;
        for (const auto& a : forms[0]) {
            for (const auto& b : forms[1]) pairs.push_back(a + b);
        }
        prefixes = std::move(pairs);
    }
    std::string match;
    for (const auto& prefix : prefixes) {
        // The last byte of a UTF-8 character is below 0xff: the bound after every term with it.
        std::string end = prefix;
        end.back() = static_cast<char>(static_cast<unsigned char>(end.back()) + 1);
        auto st = db::prepare(
            db, "SELECT term FROM segment_search_terms WHERE term >= ? AND term < ?", prefix, end);
        while (st.executeStep()) {
            if (!match.empty()) match += " OR ";
            match += '"';
            for (char c : st.getColumn(0).getString()) match += c == '"' ? std::string("\"\"") : std::string(1, c);
            match += '"';
        }
    }
    return match;
}

// The text searched for: trimmed, and cut after kMaxTextCharacters.
std::string searchedText(std::string_view text) {
    std::string trimmed = text::trimmingWhitespaceAndNewlines(text);
    const auto bounds = ActivitySearchIndex::characterBoundaries(trimmed);
    if (bounds.size() > kMaxTextCharacters + 1) trimmed.resize(bounds[kMaxTextCharacters]);
    return trimmed;
}

}  // namespace

std::vector<SearchResult> scan(db::Connection& db, std::string_view text, std::int64_t limit) {
    const std::string trimmed = searchedText(text);
    if (trimmed.empty()) return {};
    const Query query{"%" + escapeLike(trimmed) + "%", limit};
    return results(db, statement({}), query.arguments());
}

std::vector<SearchResult> search(db::Connection& db, std::string_view text, std::int64_t limit) {
    const std::string trimmed = searchedText(text);
    if (trimmed.empty()) return {};
    const Query query{"%" + escapeLike(trimmed) + "%", limit};
    const auto state = ActivitySearchIndex::status(db);
    // An overlong pattern is LIKE's error, which only a statement that tests a row raises.
    const bool patternFits =
        static_cast<int>(query.pattern.size()) <=
        sqlite3_limit(db.getHandle(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
    if (state.ready && limit > 0 && patternFits) {
        IndexRowids index;
        const bool shortText = ActivitySearchIndex::characterBoundaries(trimmed).size() < 4;
        if (!shortText) {
            index.match = ActivitySearchIndex::trigramQuery(trimmed);
            index.usable = !index.match.empty();
        } else if (state.tailsReady) {
            // A common text settles in the newest segments long before its terms are read.
            if (!state.unusualOffsets) {
                const OverBudget overBudget = [](std::int64_t segments) {
                    return segments > kShortTextSegments;
                };
                if (auto rows = searchNewestFirst(db, query, nullptr, overBudget)) {
                    return std::move(*rows);
                }
            }
            if (auto match = shortTextMatch(db, trimmed)) {
                index = {.usable = true, .match = std::move(*match), .tails = true};
            }
        }
        if (index.usable) {
            Candidates candidates(query, index);
            if (candidates.fewerThan(db, kFewCandidates)) {
                return candidates.read(db);
            }
            if (!state.unusualOffsets) {
                // More segments than kCandidateCost times the candidates (when fewer than
                // kCandidateLimit) cost more than reading the candidates.
                const OverBudget overBudget = [&](std::int64_t segments) {
                    const std::int64_t share = (segments + kCandidateCost - 1) / kCandidateCost;
                    const std::int64_t count = std::min(kCandidateLimit, share);
                    return !(count > kListedCandidates &&
                             candidates.foretellAtLeast(db, kForetoldMargin * count)) &&
                           candidates.fewerThan(db, count);
                };
                if (auto rows = searchNewestFirst(db, query, &index, overBudget)) {
                    return std::move(*rows);
                }
                // The windows reached the first segment: all candidates are the last one.
                return candidates.read(db);
            }
            if (candidates.fewerThan(db, kCandidateLimit)) {
                return candidates.read(db);
            }
        }
        if (!state.unusualOffsets) {
            if (auto rows = searchNewestFirst(db, query, nullptr, {})) {
                return std::move(*rows);
            }
        }
    }
    return results(db, statement({}), query.arguments());
}

}  // namespace kelto::ActivitySearch
