/*
 * Keeps an FTS5 trigram index of the segments' context values and window titles, which the search
 * reads to find candidate rowids. Triggers keep in step every rowid up to the state row's
 * indexed_through, and up to tails_through for the tail rows at negated rowids, while fill() moves
 * both marks forward page by page; kAllRowids means full coverage. deleteSegments() and clear()
 * move the marks so that triggers and filler never both handle a row. The state row also counts
 * covered segments whose tz_offset is outside ±kOffsetBound. Filler runs fill() and FTS5 merges on
 * its own thread through BackgroundWrites, with MergesOff holding automerge at 0 meanwhile, and
 * trigramQuery() turns a search text into a MATCH expression.
 */
#include "storage/activity_search_index.h"

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>

#include <sqlite3.h>

#include "core/error_text.h"
#include "core/log.h"
#include "core/quit_token.h"
#include "storage/background_writes.h"

namespace kelto::ActivitySearchIndex {
namespace {

// Coverage mark meaning every rowid, present and future; status() reports ready only at this
// value.
constexpr std::int64_t kAllRowids = std::numeric_limits<std::int64_t>::max();
// Segments per page in fill(): each page is one insert plus one state update between deadline
// checks.
constexpr int kPageRows = 250;

// SQL that is true for a row whose tz_offset lies outside [-kOffsetBound, kOffsetBound]; it serves
// both as a WHERE test and as a 0/1 term added to unusual_offsets.
std::string unusualOffset(const std::string& row) {
    return "NOT (" + row + ".tz_offset BETWEEN " + std::to_string(-kOffsetBound) + " AND " +
           std::to_string(kOffsetBound) + ")";
}

// Each trigger acts only on the rowids the index covers; the filler takes the others.
const std::string kCovered = " <= (SELECT indexed_through FROM segment_search_state)";

// Trigger step adding a live (deleted = 0) new row under its own rowid; deleted rows are never
// indexed.
std::string indexNew() {
    return "  INSERT INTO segment_search (rowid, context_value, window_title)\n"
           "    SELECT new.rowid, new.context_value, new.window_title WHERE new.deleted = 0;\n";
}

// Trigger step removing an entry from the contentless index: FTS5 needs the 'delete' command with
// the very texts that were indexed, which the old row still holds. Rows already deleted were never
// indexed, so they are skipped.
std::string unindexOld() {
    return "  INSERT INTO segment_search (segment_search, rowid, context_value, window_title)\n"
           "    SELECT 'delete', old.rowid, old.context_value, old.window_title "
           "WHERE old.deleted = 0;\n";
}

}  // namespace

// An empty segment table starts fully covered (kAllRowids), so only triggers ever write; otherwise
// coverage starts at 0 and fill() must catch up before status() reports ready.
void create(db::Connection& db) {
    // Contentless with rowids only (detail=none): the texts stay in the segments, and the
    // search tests each candidate with its own LIKE.
    db.exec(
        "CREATE VIRTUAL TABLE segment_search USING fts5(context_value, window_title, "
        "content='', columnsize=0, detail=none, tokenize='trigram')");
    db.exec(
        "CREATE TABLE segment_search_state (\n"
        "  indexed_through INTEGER NOT NULL,\n"
        "  unusual_offsets INTEGER NOT NULL\n"
        ")");
    const bool empty = !db::fetchOne<std::int64_t>(db, "SELECT 1 FROM activity_segment LIMIT 1");
    db::execute(db, "INSERT INTO segment_search_state VALUES (?, 0)",
                empty ? kAllRowids : std::int64_t{0});
    // The unusual counter counts every covered segment, deleted or not, so neither the triggers
    // nor fill() test deleted when counting.
    db.exec("CREATE TRIGGER segment_search_insert AFTER INSERT ON activity_segment\n"
            "WHEN new.rowid" + kCovered + "\nBEGIN\n" + indexNew() +
            "  UPDATE segment_search_state SET unusual_offsets = unusual_offsets + 1 WHERE " +
            unusualOffset("new") + ";\nEND");
    // Fires only when an indexed text, deleted or tz_offset changes: it unindexes the row with its
    // old texts and reindexes it with its new ones. The 0/1 terms move the row from the old
    // offset's count to the new one's.
    db.exec("CREATE TRIGGER segment_search_update\n"
            "AFTER UPDATE OF context_value, window_title, deleted, tz_offset ON activity_segment\n"
            "WHEN old.rowid" + kCovered + "\n"
            "  AND (old.context_value IS NOT new.context_value OR old.window_title IS NOT "
            "new.window_title\n"
            "       OR old.deleted IS NOT new.deleted OR old.tz_offset IS NOT new.tz_offset)\n"
            "BEGIN\n" + unindexOld() + indexNew() +
            "  UPDATE segment_search_state SET unusual_offsets = unusual_offsets - (" +
            unusualOffset("old") + ") + (" + unusualOffset("new") + ");\nEND");
    db.exec("CREATE TRIGGER segment_search_delete AFTER DELETE ON activity_segment\n"
            "WHEN old.rowid" + kCovered + "\nBEGIN\n" + unindexOld() +
            "  UPDATE segment_search_state SET unusual_offsets = unusual_offsets - 1 WHERE " +
            unusualOffset("old") + ";\nEND");
}

namespace {

// A tail row: each text's last two characters followed by two \x01 (a text's last characters
// start no trigram of their own; here they do).
std::string tails(const std::string& row) {
    return "substr(" + row + ".context_value, -2) || char(1, 1), substr(" + row +
           ".window_title, -2) || char(1, 1)";
}

// Hands the index the rows that `rows` selects (rowid, value, title) in order of rowid, as a
// 'delete' when `command` says so. FTS5 writes out what a transaction gave it whenever a rowid
// comes lower than the one before: in any other order every row costs a segment, and merges.
std::string inRowidOrder(const std::string& rows, const std::string& command = {}) {
    // Negated rowids are why this matters: segments 5 then 9 give tail rowids -5 then -9, which
    // ORDER BY r hands over as -9, -5.
    return "WITH pending (r, v, w) AS MATERIALIZED (" + rows +
           ")\nINSERT INTO segment_search (" + (command.empty() ? "" : "segment_search, ") +
           "rowid, context_value, window_title)\nSELECT " +
           (command.empty() ? "" : "'" + command + "', ") + "r, v, w FROM pending ORDER BY r";
}

// Trigger step adding a live new row's tail row at the negated rowid, so tails share the index
// without colliding with the positive rowids of full texts.
std::string tailNew() {
    return "  INSERT INTO segment_search (rowid, context_value, window_title)\n"
           "    SELECT -new.rowid, " + tails("new") + " WHERE new.deleted = 0;\n";
}

// Removes the tail row built from the old texts, the same ones that were indexed.
std::string untailOld() {
    return "  INSERT INTO segment_search (segment_search, rowid, context_value, window_title)\n"
           "    SELECT 'delete', -old.rowid, " + tails("old") + " WHERE old.deleted = 0;\n";
}

// Tail triggers' coverage mark, kept apart from indexed_through because fill() builds the tails
// only after the main index.
const std::string kTailsCovered = " <= (SELECT tails_through FROM segment_search_state)";

}  // namespace

// Adds tail rows to an index made by create(): a tails_through mark that defaults to 0, set at
// once to kAllRowids when there are no segments, then triggers like create()'s. Its update trigger
// ignores tz_offset, since that changes no tail.
void createTails(db::Connection& db) {
    db.exec("ALTER TABLE segment_search_state ADD COLUMN tails_through INTEGER NOT NULL DEFAULT 0");
    if (!db::fetchOne<std::int64_t>(db, "SELECT 1 FROM activity_segment LIMIT 1")) {
        db::execute(db, "UPDATE segment_search_state SET tails_through = ?", kAllRowids);
    }
    // An fts5vocab 'row' table lists each term of the index with how many index rows hold it, tail
    // rows included.
    db.exec("CREATE VIRTUAL TABLE segment_search_terms USING fts5vocab(segment_search, row)");
    db.exec("CREATE TRIGGER segment_search_tail_insert AFTER INSERT ON activity_segment\n"
            "WHEN new.rowid" + kTailsCovered + "\nBEGIN\n" + tailNew() + "END");
    db.exec("CREATE TRIGGER segment_search_tail_update\n"
            "AFTER UPDATE OF context_value, window_title, deleted ON activity_segment\n"
            "WHEN old.rowid" + kTailsCovered + "\n"
            "  AND (old.context_value IS NOT new.context_value OR old.window_title IS NOT "
            "new.window_title\n"
            "       OR old.deleted IS NOT new.deleted)\n"
            "BEGIN\n" + untailOld() + tailNew() + "END");
    db.exec("CREATE TRIGGER segment_search_tail_delete AFTER DELETE ON activity_segment\n"
            "WHEN old.rowid" + kTailsCovered + "\nBEGIN\n" + untailOld() + "END");
}

// Deletes the segments that `scope` (a WHERE clause with its `arguments`) selects and returns how
// many went. The index's part is done in batches rather than by per-row triggers: covered live
// rows' entries and tails are removed in rowid order, their unusual offsets are subtracted, then
// the segments are deleted while coverage is parked below the lowest rowid.
std::int64_t deleteSegments(db::Connection& db, const std::string& scope,
                            const db::Arguments& arguments) {
    auto st = db::prepare(db, "SELECT indexed_through, tails_through FROM segment_search_state");
    const auto lowest = db::fetchOne<std::int64_t>(db, "SELECT MIN(rowid) FROM activity_segment");
    // Without a state row or below every possible rowid, the triggers do it row by row.
    if (!st.executeStep() || !lowest || *lowest == std::numeric_limits<std::int64_t>::min()) {
        return db::execute(db, "DELETE FROM activity_segment WHERE " + scope, arguments);
    }
    const std::int64_t through = st.getColumn(0).getInt64();
    const std::int64_t tailsThrough = st.getColumn(1).getInt64();
    st.reset();
    // Each batch takes only rows the triggers would have covered, binding indexed_through for the
    // entries and the counter and tails_through for the tails. Example: with through = 500 and a
    // scope selecting rowids 400–600, entries 400–500 are removed here; 501–600 were never
    // indexed, and fill() cannot meet them once they are gone.
    const std::string covered = "(" + scope + ") AND rowid <= ?";
    db::execute(db,
                inRowidOrder("SELECT rowid, context_value, window_title FROM activity_segment "
                             "WHERE " + covered + " AND deleted = 0",
                             "delete"),
                arguments, through);
    db::execute(db,
                inRowidOrder("SELECT -rowid, " + tails("activity_segment") +
                                 " FROM activity_segment WHERE " + covered + " AND deleted = 0",
                             "delete"),
                arguments, tailsThrough);
    // Counted before the DELETE, and without deleted = 0, to match how the triggers and fill()
    // count.
    db::execute(db,
                "UPDATE segment_search_state SET unusual_offsets = unusual_offsets - (SELECT "
                "COUNT(*) FROM activity_segment WHERE " +
                    covered + " AND " + unusualOffset("activity_segment") + ")",
                arguments, through);
    // Covering no row of the table turns the triggers off for this statement. Inside the
    // transaction only: every reader sees the coverage as it was, and the insert and update
    // triggers run in no other statement of it.
    db::execute(db, "UPDATE segment_search_state SET indexed_through = ?, tails_through = ?",
                *lowest - 1, *lowest - 1);
    const int deleted = db::execute(db, "DELETE FROM activity_segment WHERE " + scope, arguments);
    db::execute(db, "UPDATE segment_search_state SET indexed_through = ?, tails_through = ?",
                through, tailsThrough);
    return deleted;
}

// Empties the index and sets both marks just below the lowest rowid, so fill() rebuilds the full
// texts and the tails. It returns false and changes nothing when there is no state row or when the
// lowest rowid is INT64_MIN, which has no mark below it.
bool clear(db::Connection& db) {
    if (!db::fetchOne<std::int64_t>(db, "SELECT 1 FROM segment_search_state")) return false;
    const auto lowest = db::fetchOne<std::int64_t>(db, "SELECT MIN(rowid) FROM activity_segment");
    if (lowest && *lowest == std::numeric_limits<std::int64_t>::min()) return false;
    // 'delete-all' is the FTS5 command that removes every entry of a contentless table in one
    // step.
    db.exec("INSERT INTO segment_search (segment_search) VALUES ('delete-all')");
    // An empty table is covered as it is; otherwise fill() covers what is left.
    const std::int64_t through = lowest ? *lowest - 1 : kAllRowids;
    db::execute(db,
                "UPDATE segment_search_state SET indexed_through = ?, tails_through = ?, "
                "unusual_offsets = 0",
                through, through);
    return true;
}

// Without a state row the result is a default IndexState.
IndexState status(db::Connection& db) {
    auto st = db::prepare(
        db, "SELECT indexed_through, unusual_offsets, tails_through FROM segment_search_state");
    if (!st.executeStep()) return {};
    return {.ready = st.getColumn(0).getInt64() == kAllRowids,
            .unusualOffsets = st.getColumn(1).getInt64() != 0,
            .tailsReady = st.getColumn(2).getInt64() == kAllRowids};
}

namespace {

// The rowid of the page's last segment after `from`, or kAllRowids past the last.
std::int64_t pageEnd(db::Connection& db, std::int64_t from) {
    // OFFSET kPageRows - 1 picks the 250th row after `from`: with rows 1–1000 and from = 0 it
    // gives 250. With only 100 rows left, none comes back and the page runs to kAllRowids, so the
    // last page also covers rowids still to come, which the triggers then take.
    return db::fetchOne<std::int64_t>(
               db, "SELECT rowid FROM activity_segment WHERE rowid > ? ORDER BY rowid LIMIT 1 OFFSET ?",
               from, kPageRows - 1)
        .value_or(kAllRowids);
}

}  // namespace

// Adds pages of segments to the index, all full texts first and then the tail rows, moving each
// mark with its page so the triggers cover exactly what is indexed. The clock is checked after
// each page, so a call with work left does at least one page. Returns true only when both marks
// reach kAllRowids, and false when the budget ran out first.
bool fill(db::Connection& db, std::chrono::milliseconds budget) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    auto st = db::prepare(db, "SELECT indexed_through, tails_through FROM segment_search_state");
    if (!st.executeStep()) throw db::Error("The search index has no state row");
    std::int64_t from = st.getColumn(0).getInt64(), tailsFrom = st.getColumn(1).getInt64();
    st.reset();
    while (from != kAllRowids) {
        const std::int64_t through = pageEnd(db, from);
        db::execute(db,
                    "INSERT INTO segment_search (rowid, context_value, window_title)\n"
                    "SELECT rowid, context_value, window_title FROM activity_segment\n"
                    "WHERE rowid > ? AND rowid <= ? AND deleted = 0",
                    from, through);
        // The same statement moves the mark and adds the page's unusual offsets, counted without
        // deleted = 0 as the triggers count them.
        db::execute(db,
                    "UPDATE segment_search_state SET indexed_through = ?2,\n"
                    "  unusual_offsets = unusual_offsets + (SELECT COUNT(*) FROM activity_segment "
                    "s WHERE s.rowid > ?1 AND s.rowid <= ?2 AND " +
                        unusualOffset("s") + ")",
                    from, through);
        from = through;
        // Returning here leaves the tails for a later call.
        if (std::chrono::steady_clock::now() >= deadline) return false;
    }
    while (tailsFrom != kAllRowids) {
        const std::int64_t through = pageEnd(db, tailsFrom);
        // Tails go through inRowidOrder because their negated rowids would otherwise reach FTS5 in
        // falling order.
        db::execute(db,
                    inRowidOrder("SELECT -rowid, " + tails("s") +
                                 " FROM activity_segment s WHERE rowid > ? AND rowid <= ? AND "
                                 "deleted = 0"),
                    tailsFrom, through);
        db::execute(db, "UPDATE segment_search_state SET tails_through = ?", through);
        tailsFrom = through;
        if (std::chrono::steady_clock::now() >= deadline) break;
    }
    return tailsFrom == kAllRowids;
}

// Sets FTS5's automerge option, which FTS5 stores in segment_search_config, where restoreMerges()
// reads it; 0 turns automatic merges off.
void setAutomerge(db::Connection& db, int value) {
    db::execute(db, "INSERT INTO segment_search (segment_search, rank) VALUES ('automerge', ?)",
                value);
}

namespace {

// How many jobs keep the merges of each open database off.
std::mutex mergesOffMutex;
// Keyed by pool address; an entry exists only while its count is above zero.
std::map<const db::Pool*, int> mergesOffCount;

}  // namespace

// Only the first holder for a pool calls set_(0); later holders just count.
MergesOff::MergesOff(const db::Pool& pool, Set set) : pool_(pool), set_(std::move(set)) {
    std::lock_guard lock(mergesOffMutex);
    int& count = mergesOffCount[&pool_];
    if (count == 0) {
        try {
            set_(0);
        } catch (...) {
            // operator[] created the entry at 0; erasing it keeps a failed first holder out of the
            // count and lets the next holder try again.
            mergesOffCount.erase(&pool_);
            throw;
        }
    }
    ++count;
}

// The last holder for the pool restores kAutomerge; a failure is logged, not thrown out of the
// destructor.
MergesOff::~MergesOff() {
    std::lock_guard lock(mergesOffMutex);
    if (--mergesOffCount[&pool_] > 0) return;
    mergesOffCount.erase(&pool_);
    try {
        set_(kAutomerge);
    } catch (...) {
        log("database")->error("Could not turn the search index's merges back on: {}",
                               currentErrorText());
    }
}

// Sets automerge back to kAutomerge in a file whose stored value differs, unless a MergesOff for
// this pool is alive. No stored value, or an equal one, writes nothing, and errors are logged.
// Holding the mutex keeps a MergesOff from starting between the test and the write.
void restoreMerges(db::Pool& pool) {
    std::lock_guard lock(mergesOffMutex);
    if (mergesOffCount.contains(&pool)) return;
    try {
        const auto stored = pool.read([](db::Connection& db) {
            return db::fetchOne<std::int64_t>(
                db, "SELECT v FROM segment_search_config WHERE k = 'automerge'");
        });
        if (!stored || *stored == kAutomerge) return;
        pool.write([](db::Connection& db) { setAutomerge(db, kAutomerge); });
    } catch (...) {
        log("database")->error("Could not turn the search index's merges back on: {}",
                               currentErrorText());
    }
}

// Runs one FTS5 'merge' of up to `pages` pages and tells whether it did any work by whether the
// connection's total changes rose by two or more; Filler repeats it while it returns true.
bool merge(db::Connection& db, int pages) {
    // FTS5's own test for a merge that found nothing to do.
    const auto before = sqlite3_total_changes64(db.getHandle());
    db::execute(db, "INSERT INTO segment_search (segment_search, rank) VALUES ('merge', ?)",
                pages);
    return sqlite3_total_changes64(db.getHandle()) - before >= 2;
}

// Byte offsets where each UTF-8 character starts, plus the text's size. A lead byte of 0xc0 or
// above takes the continuation bytes (10xxxxxx) after it, and any other byte, a stray continuation
// included, is one character. Example: "aé" (61 c3 a9) gives 0, 1, 3.
std::vector<std::size_t> characterBoundaries(std::string_view text) {
    std::vector<std::size_t> out;
    std::size_t i = 0;
    while (i < text.size()) {
        out.push_back(i);
        const auto lead = static_cast<unsigned char>(text[i++]);
        if (lead >= 0xc0) {
            while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xc0) == 0x80) ++i;
        }
    }
    out.push_back(text.size());
    return out;
}

// Builds an FTS5 MATCH expression joining up to `maximum` quoted trigrams with AND. It returns ""
// when the text holds a NUL, has fewer than three characters, or maximum is 0.
std::string trigramQuery(std::string_view text, std::size_t maximum) {
    if (text.find('\0') != std::string_view::npos) return {};
    const auto bounds = characterBoundaries(text);
    if (bounds.size() < 4 || maximum == 0) return {};
    std::vector<std::string> trigrams;
    // Distinct trigrams in order of first appearance, each three characters long, not three bytes.
    for (std::size_t i = 0; i + 3 < bounds.size(); ++i) {
        std::string trigram(text.substr(bounds[i], bounds[i + 3] - bounds[i]));
        if (std::find(trigrams.begin(), trigrams.end(), trigram) == trigrams.end()) {
            trigrams.push_back(std::move(trigram));
        }
    }
    // Trigrams across the end of a word (a space in their middle or at their end) are the rarest
    // of a text of several words: one word after another. When it has them, they name the
    // candidates, at a fraction of the cost of walking the lists of the words' own; the text's
    // first and last trigrams join them, as FTS5 only seeks in those lists at the rare ones'
    // rows, and drop most segments that hold the words' ends in other words.
    std::vector<std::string> across;
    for (const auto& trigram : trigrams) {
        const auto inner = characterBoundaries(trigram);
        const auto at = [&](std::size_t k) {
            return trigram.substr(inner[k], inner[k + 1] - inner[k]);
        };
        // Marks a word end: the first character is not a space and a space comes second or third.
        // Example "red car": "ed " and "d c" qualify, " ca" starts with a space, and "red" and
        // "car" hold none.
        if (inner.size() == 4 && at(0) != " " && (at(1) == " " || at(2) == " ")) {
            across.push_back(trigram);
        }
    }
    // Spread over the list, first and last included.
    const auto spread = [](const std::vector<std::string>& list, std::size_t count) {
        count = std::min(count, list.size());
        std::vector<std::string> out;
        for (std::size_t k = 0; k < count; ++k) {
            // Example: 10 trigrams with count 4 give indices 0, 3, 6, 9.
            out.push_back(list[count == 1 ? 0 : k * (list.size() - 1) / (count - 1)]);
        }
        return out;
    };
    std::vector<std::string> chosen;
    if (across.empty()) {
        chosen = spread(trigrams, maximum);
    } else {
        // Two places are kept for the first and last trigrams. Example: "red car" with maximum 4
        // gives "ed ", "d c", "red", "car". With maximum 1 or 2, one word-end trigram still goes
        // in, and edge trigrams only while room is left.
        chosen = spread(across, maximum > 2 ? maximum - 2 : 1);
        for (const auto* edge : {&trigrams.front(), &trigrams.back()}) {
            if (chosen.size() < maximum &&
                std::find(chosen.begin(), chosen.end(), *edge) == chosen.end()) {
                chosen.push_back(*edge);
            }
        }
    }
    std::string query;
    for (const auto& trigram : chosen) {
        if (!query.empty()) query += " AND ";
        query += '"';
        // A double quote inside a trigram is doubled, which is how FTS5 writes one inside a quoted
        // string.
        for (char c : trigram) query += c == '"' ? std::string("\"\"") : std::string(1, c);
        query += '"';
    }
    return query;
}

// Starts the thread at once; it runs run() with its own copy of the options and a reference to the
// pool, so the pool must outlive the Filler.
Filler::Filler(db::Pool& pool, Options options)
    : stop_(options.stop),
      thread_([this, &pool, options = std::move(options)] { run(pool, options); }) {}

// Sets stopping_ under the lock so that a pause wakes, stops the writes through halt_, and joins
// the thread, whose MergesOff has ended by then.
Filler::~Filler() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    halt_.request_stop();
    wake_.notify_all();
    thread_.join();
}

// Blocks until run() ends, however it ended, and returns whether fill() reported both the index
// and its tails complete.
bool Filler::waitUntilDone() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return finished_; });
    return complete_;
}

// Returns true when the destructor, options.stop or the program's quit asks to stop; only the
// destructor's request cuts the 20 ms short.
bool Filler::pauseThenShouldStop() {
    // A pause between writes leaves the writer to the program's own saves.
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stopping_; });
    return stopping_ || stop_.stop_requested() || isQuitting();
}

// A stop from options.stop or from the quit token is passed on to halt_, whose token
// BackgroundWrites holds.
void Filler::run(db::Pool& pool, const Options& options) {
    const auto halt = [this] { halt_.request_stop(); };
    std::stop_callback onStop(options.stop, halt);
    std::stop_callback onQuit(quitToken(), halt);
    // Runs a step and reports its duration to options.onWrite, if one is set.
    auto timed = [&](Step step, auto work) {
        const auto start = std::chrono::steady_clock::now();
        const bool result = work();
        if (options.onWrite) options.onWrite(step, std::chrono::steady_clock::now() - start);
        return result;
    };
    BackgroundWrites writes(pool, halt_.get_token(), options.checkpointPages);
    auto write = [&](Step step, auto body) {
        return timed(step, [&] { return writes.write(body); });
    };
    // A checkpoint is reported only when one actually ran.
    auto checkpointWhenDue = [&] {
        const auto start = std::chrono::steady_clock::now();
        if (writes.checkpointWhenDue() && options.onWrite) {
            options.onWrite(Step::checkpoint, std::chrono::steady_clock::now() - start);
        }
    };
    bool complete = false;
    try {
        // Back on also when stopped or failed: the file is not left without merges.
        const MergesOff mergesOff(pool, [&](int value) {
            write(Step::automerge, [value](db::Connection& db) {
                setAutomerge(db, value);
                return true;
            });
        });
        bool stopped = false;
        // After each fill() write, merges run one write at a time, each after a pause, until
        // merge() finds nothing to do or a stop comes; then fill() runs again. The loop ends once
        // fill() reports complete and its merges finish, or on a stop.
        while (!complete && !stopped) {
            complete = write(Step::fill, [&](db::Connection& db) { return fill(db, options.budget); });
            checkpointWhenDue();
            while (!(stopped = pauseThenShouldStop()) &&
                   write(Step::merge, [](db::Connection& db) { return merge(db); })) {
                checkpointWhenDue();
            }
        }
    } catch (...) {
        log("database")->error("Could not build the search index: {}", currentErrorText());
    }
    // Published under the lock; after an exception, complete keeps what the last fill() returned.
    std::lock_guard lock(mutex_);
    finished_ = true;
    complete_ = complete;
    wake_.notify_all();
}

}  // namespace kelto::ActivitySearchIndex
