#pragma once

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "db/pool.h"
#include "storage/background_writes.h"

// The text index of the search: a trigram index (FTS5, contentless) of the context value and
// window title of every live segment, keyed by the segment's rowid, which VACUUM keeps for a
// table with indexes. Triggers on "activity_segment" keep it in step inside every write that
// changes segments. A database that had segments before the index existed fills it in the
// background, oldest rowids first; only the rowids up to "indexed_through" are covered, and the
// search reads the index only once every rowid is.
namespace kelto::ActivitySearchIndex {

// Rows of the activity whose tz_offset lies beyond this many seconds (or is no number) are
// counted: a search that reads the newest segments first may then miss the newest days.
inline constexpr std::int64_t kOffsetBound = 86400;

// The migration: the index, its state and the triggers. An empty activity table is covered at
// once; otherwise nothing is, and fill() does the rest.
void create(db::Connection& db);

// The second migration: a tail row of every live segment (rowid -rowid: the last two characters
// of its value and title, each followed by two \x01), so that every character of a text starts a
// trigram of the index, and the index's terms as a table (segment_search_terms). A text of one
// or two characters then has its candidates in the rows of the terms that start with it.
void createTails(db::Connection& db);

// Deletes the segments `scope` (SQL over the columns of "activity_segment", alias-free) selects,
// in the caller's write transaction, and returns how many. Their entries leave the index in one
// statement, and the per-row delete trigger, which takes several times as long, is held back
// while they go. `arguments` are bound to the scope's "?" in order.
std::int64_t deleteSegments(db::Connection& db, const std::string& scope,
                            const db::Arguments& arguments);

// Empties the index at once and leaves every rowid of the table to fill() again, in the caller's
// write transaction: where little of the table stays, far cheaper than taking the rest out row by
// row, which FTS5 merges away in writes it cannot bound. Until fill() is done the search reads
// every segment. False, and nothing done, without a state row or where no rowid lies below the
// table's.
bool clear(db::Connection& db);

struct IndexState {
    // Every segment is in the index.
    bool ready = false;
    // Some covered segment has an offset beyond kOffsetBound.
    bool unusualOffsets = false;
    // Every segment has its tail row.
    bool tailsReady = false;

    bool complete() const { return ready && tailsReady; }
};
IndexState status(db::Connection& db);

// Covers the next rowids in pages until about `budget` has passed or all are covered (the
// segments' texts, then their tail rows), in the caller's write transaction; true when all are. The index writes what a page added at the
// commit, which takes about as long again.
inline constexpr std::chrono::milliseconds kFillBudget{10};
bool fill(db::Connection& db, std::chrono::milliseconds budget);

// FTS5 merges the index's segments at the commit of every write that added to it ("automerge"),
// as much work as that write added and unbounded when a level fills up: while filling, a
// commit took several times its own budget. The fill turns that off and merges in writes of
// their own instead, each writing at most kMergePages pages, and turns it back on at the end.
inline constexpr int kAutomerge = 4;
inline constexpr int kMergePages = 16;
void setAutomerge(db::Connection& db, int value);

// Keeps the merges at commits off while a job that merges in bounded writes of its own (the
// filler, an erasure) runs, and turns them back on once the last such job on the database ends,
// also in an error. FTS5 keeps the setting in the file: one that a crash or a failed write left
// off is turned back on by restoreMerges() at the next start.
class MergesOff {
public:
    // Writes the setting in a write of its own.
    using Set = std::function<void(int automerge)>;
    // An error of `set` is thrown, and nothing stays off.
    MergesOff(const db::Pool& pool, Set set);
    // A failure to turn them back on is logged.
    ~MergesOff();
    MergesOff(const MergesOff&) = delete;
    MergesOff& operator=(const MergesOff&) = delete;

private:
    const db::Pool& pool_;
    Set set_;
};
// Turns the merges at commits back on where the file has them off and no job of this program
// keeps them off; a failure is logged.
void restoreMerges(db::Pool& pool);
// One bounded merge in the caller's write transaction; true when it found work to do (so a
// further step may find more).
bool merge(db::Connection& db, int pages = kMergePages);

// The characters of `text` as the trigram tokenizer reads them (UTF-8, an invalid byte on its
// own), as byte offsets: one more than the characters, the last being the size.
std::vector<std::size_t> characterBoundaries(std::string_view text);

// An FTS5 query for the rows holding every trigram of `text` (at most `maximum` of them, spread
// over the text: each costs a walk of its list of rows), for a text of three characters or more
// without NUL; empty otherwise.
std::string trigramQuery(std::string_view text, std::size_t maximum = 6);

// Fills the index of an older database on a thread of its own, in writes of a fill budget each
// followed by the merges it calls for, until it is complete, an error stops it (logged; the
// search keeps reading every segment), its stop or the program's quit is asked (seen between
// writes), or it is destroyed (which waits for the write or checkpoint in progress only).
//
// Its writes are BackgroundWrites: they hold the writer for their own work only.
class Filler {
public:
    // What a step did and how long it took; a checkpoint holds no writer. For measurements and
    // tests.
    enum class Step { automerge, fill, merge, checkpoint };
    using OnWrite = std::function<void(Step, std::chrono::steady_clock::duration)>;
    struct Options;

    Filler(db::Pool& pool, Options options);
    ~Filler();
    Filler(const Filler&) = delete;
    Filler& operator=(const Filler&) = delete;

    // Waits until the index is complete or the filler has stopped; true when complete. For tests.
    bool waitUntilDone();

private:
    void run(db::Pool& pool, const Options& options);
    bool pauseThenShouldStop();

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool finished_ = false;
    bool complete_ = false;
    std::stop_token stop_;
    // Asked by the filler's stop, the program's quit or its end: ends a checkpoint under way.
    std::stop_source halt_;
    std::thread thread_;
};

struct Filler::Options {
    std::stop_token stop;
    OnWrite onWrite;
    std::chrono::milliseconds budget = kFillBudget;
    int checkpointPages = BackgroundWrites::kCheckpointPages;
};

}  // namespace kelto::ActivitySearchIndex
