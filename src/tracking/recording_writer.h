#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "core/activity_segment.h"
#include "core/date.h"
#include "tracking/activity_recorder.h"
#include "tracking/recording_journal.h"

namespace kelto {

// Saves what the tracking engine closes on a thread of its own, so that matching rules and
// waiting for the database (a long write elsewhere, a lock held by another process) never hold
// the GUI thread. Work runs in the order it was handed over; batches waiting together are saved
// in one write. A failed save keeps its segments (the recorder's backlog) and is tried again
// with the next batch or after `retryInterval`, whichever comes first; saving a segment again
// replaces its row, so nothing is stored twice.
//
// For a database on disk, what is still unsaved when the writer finishes goes to the journal
// beside it (RecordingJournal), and the writer saves a journal left by an earlier run before
// anything else, as its first work.
class RecordingWriter {
public:
    using Clock = std::chrono::steady_clock;

    // The outcome of one save, reported on the writer thread.
    struct Report {
        bool saved = false;
        // The error text of a failed save.
        std::string error;
        // How long saves have been failing without a success in between; zero after a success.
        Clock::duration failingFor{};
    };

    struct Configuration {
        Clock::duration retryInterval = std::chrono::seconds(10);
        // How long the destructor goes on saving what is left before it gives up.
        Clock::duration finishTimeout = std::chrono::milliseconds(1500);
    };

    // Saves the journal an earlier run left, when there is one, before anything handed over.
    RecordingWriter(AppDatabase& database, std::function<void(const Report&)> report,
                    Configuration configuration);
    // finish() with `finishTimeout` from now, unless it has run.
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    // Hands segments over for saving, with the app names and the time of the hand-over.
    void record(std::vector<ActivitySegment> segments, ActivityRecorder::AppNames appNames,
                Date now);
    // Runs `job` on the writer thread, in order with the saves (small settings writes).
    void run(std::function<void()> job);
    // Forgets the waiting and unsaved segments the erasure takes: they were deleted, and saving
    // them would bring back deleted time. What was recorded after it was asked stays.
    void discard(const DeletedSegments::Erasure& erasure);
    // Whether the erasure takes the segment: one held when it was asked, by the order of
    // hand-over, whatever its clock times.
    bool takes(const DeletedSegments::Erasure& erasure, const ActivitySegment& segment) const;
    // Waits until everything handed over so far has been tried at least once; false when
    // `timeout` passed first.
    bool waitUntilIdle(Clock::duration timeout);
    // Goes on saving what was handed over until `deadline`, keeps what is left in the journal
    // and ends the thread. A save still waiting for a lock held elsewhere shortly after the
    // deadline makes every connection stop waiting for locks. Nothing is saved afterwards.
    void finish(Clock::time_point deadline);
    // The same from any thread, without ending the thread: for a program ended before its own
    // thread could quit. Whether the writer has finished (and no longer writes) when it
    // returns: shortly after `deadline`, or once what is left is kept, which on a busy machine
    // is waited for a few seconds at the most.
    bool stop(Clock::time_point deadline);

private:
    struct Batch {
        std::vector<ActivitySegment> segments;
        ActivityRecorder::AppNames appNames;
        Date now;
    };
    using Work = std::variant<Batch, std::function<void()>>;

    void loop();
    // Runs one piece of work, or retries the backlog when `work` is empty.
    void perform(std::optional<Work> work);
    void save(const Batch* batch);
    // Takes the deletions handed over so far and drops what they cover from `batch`.
    void applyDiscards(std::vector<ActivitySegment>& batch);
    // Puts what is still unsaved or waiting in the journal; the number of segments lost when
    // there is none or it cannot be written.
    std::size_t keepInJournal();
    // Removes from the journal what the erasures asked since this writer began take (all of
    // it was kept before they were asked), or only those asked since the last call.
    void eraseFromJournal(bool sinceLastCall);
    // Drops from the backlog what each erasure that finished since the last call takes.
    void forgetFinishedErasures();
    // Whether an erasure asked in this run takes the unsaved segment: one the program held
    // when it was asked, whatever its clock times.
    bool erased(const ActivitySegment& segment,
                const std::vector<DeletedSegments::Erasure>& erasures) const;
    // The number of the segment's first hand-over while it is unsaved.
    std::optional<std::uint64_t> handedOver(const std::string& id) const;
    // Forgets the numbers of the segments that are neither unsaved nor waiting, but those held
    // when an erasure was asked; with mutex_.
    void forgetSavedHandOvers();

    AppDatabase& database_;
    const std::function<void(const Report&)> report_;
    const Configuration configuration_;
    // Touched only on the writer thread.
    ActivityRecorder recorder_;
    std::optional<RecordingJournal> journal_;
    std::optional<Clock::time_point> failingSince_;
    ActivityRecorder::AppNames lastNames_;
    Date lastNow_{};
    // The erasures of this run asked before this writer began, then those the journal has been
    // cleared of.
    const std::size_t erasuresBefore_;
    std::size_t journalErasures_;
    std::set<std::size_t> finishedErasures_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Work> queue_;
    std::vector<DeletedSegments::Erasure> discards_;
    bool busy_ = false;
    bool stopping_ = false;
    bool finished_ = false;
    // Set with `stopping_`: when saving what is left gives up.
    std::optional<Clock::time_point> finishBy_;
    std::optional<Clock::time_point> retryAt_;
    // The first hand-over of each segment that is unsaved or waiting; taken after mutex_.
    mutable std::mutex handedOverMutex_;
    std::map<std::string, std::uint64_t, std::less<>> handedOver_;
    // The writer thread's id once it runs, for a stop to tell whether it is at work.
    std::atomic<pid_t> threadID_{0};
    std::thread thread_;
};

}  // namespace kelto
