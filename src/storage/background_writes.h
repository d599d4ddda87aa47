#pragma once

#include <cstdint>
#include <stop_token>
#include <type_traits>

#include "db/pool.h"

namespace kelto {

// The writes of a long job (filling the search index, an erasure) hold the writer for their own
// work only. Their commits do not wait for the disk: what a crash loses of them the job does
// again, and the program's own saves flush the log, theirs included. Once the writer has written
// `checkpointPages` pages to the log, a checkpoint beside the writer copies the log into the
// file, long before a commit of the writer would find it full and copy it itself. Waiting for
// the disk under load took up to a few hundred milliseconds a write.
class BackgroundWrites {
public:
    // A quarter of what makes a commit copy the log (1 000 pages).
    static constexpr int kCheckpointPages = 250;

    // `halt` ends a checkpoint under way.
    explicit BackgroundWrites(db::Pool& pool, std::stop_token halt = {},
                              int checkpointPages = kCheckpointPages)
        : pool_(pool), halt_(std::move(halt)), checkpointPages_(checkpointPages) {}

    // Lets the writes that wait for the writer go first.
    template <class F>
    auto write(F&& body) -> std::invoke_result_t<F&, db::Connection&> {
        pool_.letWaitingWritesIn();
        return pool_.writeUnflushed([&](db::Connection& db) {
            countLogged(db);
            return body(db);
        });
    }
    // Copies the log beside the writer when enough was written to it; true when it did.
    bool checkpointWhenDue();

private:
    // Pages the writer wrote since the last count, the program's own saves included.
    void countLogged(db::Connection& db);

    db::Pool& pool_;
    std::stop_token halt_;
    int checkpointPages_;
    std::int64_t logged_ = 0;
};

}  // namespace kelto
