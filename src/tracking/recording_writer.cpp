#include "tracking/recording_writer.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "core/error_text.h"
#include "core/last_work.h"
#include "core/log.h"
#include "db/lock_waits.h"

namespace kelto {
namespace {

// While quitting, a failed save is tried again this often until the time runs out.
constexpr auto kFinishRetry = std::chrono::milliseconds(100);
// How long a stop waits for what is left to be kept in the journal while the writer sleeps on
// something (a file that never answers), and at the most: on a busy machine the writer may
// wait its turn for a core or the disk for longer than the file takes.
constexpr std::chrono::milliseconds kKeepingAsleep{400};
constexpr std::chrono::seconds kLongestKeeping{3};

bool startsIn(const ActivitySegment& segment, const std::optional<DateInterval>& interval) {
    return !interval ||
           (segment.startedAt >= interval->start && segment.startedAt < interval->end);
}

}  // namespace

std::optional<std::uint64_t> RecordingWriter::handedOver(const std::string& id) const {
    std::lock_guard lock(handedOverMutex_);
    auto found = handedOver_.find(id);
    return found == handedOver_.end() ? std::nullopt : std::optional(found->second);
}

bool RecordingWriter::erased(const ActivitySegment& segment,
                             const std::vector<DeletedSegments::Erasure>& erasures) const {
    return std::any_of(erasures.begin(), erasures.end(),
                       [&](const auto& erasure) { return takes(erasure, segment); });
}

bool RecordingWriter::takes(const DeletedSegments::Erasure& erasure,
                            const ActivitySegment& segment) const {
    return erasure.takes(segment.id, segment.startedAt, handedOver(segment.id));
}

void RecordingWriter::forgetSavedHandOvers() {
    std::set<std::string, std::less<>> waiting;
    for (const auto& s : recorder_.unsaved()) waiting.insert(s.id);
    for (const auto& work : queue_) {
        if (const auto* batch = std::get_if<Batch>(&work)) {
            for (const auto& s : batch->segments) waiting.insert(s.id);
        }
    }
    // What was held when an erasure was asked stays known: the engine may hand it over again.
    std::uint64_t held = 0;
    for (const auto& erasure : database_.deletedSegments().erasures()) {
        held = std::max(held, erasure.held.handedOver);
    }
    std::lock_guard lock(handedOverMutex_);
    std::erase_if(handedOver_, [&](const auto& entry) {
        return entry.second >= held && !waiting.contains(entry.first);
    });
}

RecordingWriter::RecordingWriter(AppDatabase& database, std::function<void(const Report&)> report,
                                 Configuration configuration)
    : database_(database),
      report_(std::move(report)),
      configuration_(configuration),
      // A deletion that came while this save waited for the database applies to it too.
      recorder_(database, [this](std::vector<ActivitySegment>& batch) { applyDiscards(batch); }),
      journal_(database.location()
                   ? std::optional(RecordingJournal(
                         RecordingJournal::besideDatabase(*database.location()),
                         database.localDevice().id))
                   : std::nullopt),
      erasuresBefore_(database.deletedSegments().erasures().size()),
      journalErasures_(erasuresBefore_),
      thread_([this] { loop(); }) {
    if (!journal_) return;
    // Before anything is recorded the time of the last run comes first; on the writer's thread,
    // so that neither the file nor the database holds up whoever made the writer.
    run([this] {
        journal_->replay(database_);
        try {
            journal_->reserve();
        } catch (...) {
            log("tracking")->warn("No room set aside for unsaved activity: {}",
                                  currentErrorText());
        }
    });
}

RecordingWriter::~RecordingWriter() { finish(Clock::now() + configuration_.finishTimeout); }

void RecordingWriter::finish(Clock::time_point deadline) {
    if (!thread_.joinable()) return;
    stop(deadline);
    thread_.join();
}

bool RecordingWriter::stop(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (!stopping_) {
        stopping_ = true;
        // Once quitting has given up on locks held elsewhere, what is left gets one more try.
        finishBy_ = db::stoppedWaitingForLocks() ? Clock::now() : deadline;
        wake_.notify_all();
    }
    // A save waiting for a lock another process holds would outlast the time to quit.
    if (idle_.wait_until(lock, *finishBy_ + kFinishRetry, [&] { return finished_; })) return true;
    db::stopWaitingForLocks();
    return waitForLastWork(idle_, lock, threadID_,
                           {kKeepingAsleep, Clock::now() + kLongestKeeping},
                           [&] { return finished_; });
}

void RecordingWriter::record(std::vector<ActivitySegment> segments,
                             ActivityRecorder::AppNames appNames, Date now) {
    if (segments.empty()) return;
    {
        std::lock_guard lock(mutex_);
        {
            // Numbered before it can be saved: an erasure asked from now on finds it held.
            const std::uint64_t number = database_.deletedSegments().handOver();
            std::lock_guard numbering(handedOverMutex_);
            for (const auto& s : segments) handedOver_.try_emplace(s.id, number);
        }
        queue_.emplace_back(Batch{std::move(segments), std::move(appNames), now});
    }
    wake_.notify_all();
}

void RecordingWriter::run(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        queue_.emplace_back(std::move(job));
    }
    wake_.notify_all();
}

void RecordingWriter::discard(const DeletedSegments::Erasure& erasure) {
    {
        std::lock_guard lock(mutex_);
        for (auto& work : queue_) {
            if (auto* batch = std::get_if<Batch>(&work)) {
                std::erase_if(batch->segments,
                              [&](const ActivitySegment& s) { return takes(erasure, s); });
            }
        }
        // The backlog belongs to the writer thread: it drops them before its next save.
        discards_.push_back(erasure);
    }
    wake_.notify_all();
}

bool RecordingWriter::waitUntilIdle(Clock::duration timeout) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, timeout,
                          [&] { return queue_.empty() && discards_.empty() && !busy_; });
}

void RecordingWriter::applyDiscards(std::vector<ActivitySegment>& batch) {
    std::vector<DeletedSegments::Erasure> discards;
    {
        std::lock_guard lock(mutex_);
        discards = std::exchange(discards_, {});
    }
    // Stored now, it would be new to an erasure under way, and stay.
    const auto erasures = database_.deletedSegments().erasures();
    discards.insert(discards.end(), erasures.begin(), erasures.end());
    if (discards.empty()) return;
    std::erase_if(batch, [&](const ActivitySegment& s) { return erased(s, discards); });
}

void RecordingWriter::loop() {
    threadID_ = ::gettid();
    std::optional<Clock::time_point> deadline;
    std::unique_lock lock(mutex_);
    for (;;) {
        auto ready = [&] {
            return !queue_.empty() || !discards_.empty() || (stopping_ && !deadline);
        };
        if (retryAt_) {
            wake_.wait_until(lock, *retryAt_, ready);
        } else {
            wake_.wait(lock, ready);
        }
        if (stopping_ && !deadline) {
            deadline = finishBy_;
            // What failed before gets one more try at once.
            if (!recorder_.unsaved().empty()) retryAt_ = Clock::now();
        }

        auto discards = std::exchange(discards_, {});
        std::optional<Work> work;
        if (!queue_.empty()) {
            work = std::move(queue_.front());
            queue_.pop_front();
            // Batches waiting together go in one write; a later copy of a segment replaces the
            // earlier one there.
            if (auto* batch = std::get_if<Batch>(&*work)) {
                while (!queue_.empty() && std::holds_alternative<Batch>(queue_.front())) {
                    auto& next = std::get<Batch>(queue_.front());
                    batch->segments.insert(batch->segments.end(), next.segments.begin(),
                                           next.segments.end());
                    for (auto& [id, name] : next.appNames) batch->appNames[id] = name;
                    batch->now = next.now;
                    queue_.pop_front();
                }
            }
        }
        const bool retryDue =
            retryAt_ && Clock::now() >= *retryAt_ && !recorder_.unsaved().empty();
        if (work || !discards.empty() || retryDue) {
            busy_ = true;
            lock.unlock();
            if (!discards.empty()) {
                recorder_.discardUnsaved(
                    [&](const ActivitySegment& s) { return erased(s, discards); });
            }
            forgetFinishedErasures();
            if (work || retryDue) perform(std::move(work));
            eraseFromJournal(true);
            lock.lock();
            busy_ = false;
            forgetSavedHandOvers();
        }
        if (recorder_.unsaved().empty()) {
            retryAt_.reset();
        } else if (deadline) {
            retryAt_ = std::min(Clock::now() + kFinishRetry, *deadline);
        }
        if (queue_.empty() && discards_.empty()) idle_.notify_all();
        if (deadline &&
            (Clock::now() >= *deadline ||
             (queue_.empty() && discards_.empty() && recorder_.unsaved().empty()))) {
            break;
        }
    }
    const std::size_t lost = keepInJournal();
    if (lost > 0) {
        log("tracking")->error("Could not save activity before quitting: {} segments are lost",
                               lost);
    }
    queue_.clear();
    finished_ = true;
    idle_.notify_all();
}

std::size_t RecordingWriter::keepInJournal() {
    std::vector<ActivitySegment> left = recorder_.unsaved();
    ActivityRecorder::AppNames names = lastNames_;
    Date now = lastNow_;
    for (const auto& work : queue_) {
        const auto* batch = std::get_if<Batch>(&work);
        if (!batch) continue;
        left = withLaterCopies(std::move(left), batch->segments);
        for (const auto& [id, name] : batch->appNames) names[id] = name;
        now = std::max(now, batch->now);
    }
    // Deleted while it waited, or erased with what it held: not kept either.
    auto erasures = std::exchange(discards_, {});
    const auto asked = database_.deletedSegments().erasures();
    erasures.insert(erasures.end(), asked.begin(), asked.end());
    std::erase_if(left, [&](const ActivitySegment& s) { return erased(s, erasures); });
    if (!journal_) return left.size();
    eraseFromJournal(false);
    if (left.empty()) {
        journal_->release();
        return 0;
    }
    try {
        journal_->keep(left, names, now);
    } catch (...) {
        log("tracking")->error("Could not keep unsaved activity in {}: {}",
                               journal_->file().string(), currentErrorText());
        return left.size();
    }
    log("tracking")->warn("Kept {} unsaved activity segments in {} for the next start",
                          left.size(), journal_->file().string());
    return 0;
}

void RecordingWriter::forgetFinishedErasures() {
    const auto erasures = database_.deletedSegments().erasures();
    for (std::size_t i = 0; i < erasures.size(); ++i) {
        if (!erasures[i].finished || finishedErasures_.contains(i)) continue;
        finishedErasures_.insert(i);
        // What is still unsaved of it goes at once, not only at the next save.
        recorder_.discardUnsaved(
            [&](const ActivitySegment& s) { return erased(s, {erasures[i]}); });
    }
}

void RecordingWriter::eraseFromJournal(bool sinceLastCall) {
    if (!journal_) return;
    const auto erasures = database_.deletedSegments().erasures();
    const std::size_t from = sinceLastCall ? journalErasures_ : erasuresBefore_;
    if (erasures.size() <= from) return;
    journalErasures_ = erasures.size();
    if (!journal_->exists()) return;
    const std::vector<DeletedSegments::Erasure> asked(
        erasures.begin() + static_cast<std::ptrdiff_t>(from), erasures.end());
    const bool everything = std::any_of(asked.begin(), asked.end(),
                                        [](const auto& erasure) { return !erasure.interval; });
    try {
        journal_->erase(
            [&](const ActivitySegment& s) {
                return std::any_of(asked.begin(), asked.end(), [&](const auto& erasure) {
                    return startsIn(s, erasure.interval);
                });
            },
            everything);
        // Its room went into the rewrite.
        journal_->reserve();
    } catch (...) {
        // Tried again when quitting.
        log("tracking")
            ->error("Could not erase from {}: {}", journal_->file().string(), currentErrorText());
    }
}

void RecordingWriter::perform(std::optional<Work> work) {
    if (!work) return save(nullptr);
    if (auto* batch = std::get_if<Batch>(&*work)) return save(batch);
    std::get<std::function<void()>>(*work)();
}

void RecordingWriter::save(const Batch* batch) {
    // Everything of it may have been discarded.
    if (batch && batch->segments.empty()) batch = nullptr;
    if (!batch && recorder_.unsaved().empty()) return;
    if (batch) {
        // Earlier batches' names stay: their segments may still be unsaved.
        for (const auto& [id, name] : batch->appNames) lastNames_[id] = name;
        lastNow_ = batch->now;
    }
    const auto started = Clock::now();
    try {
        if (batch) {
            recorder_.record(batch->segments, batch->appNames, batch->now);
        } else {
            recorder_.retryUnsaved(lastNames_, lastNow_);
        }
    } catch (...) {
        const std::string error = currentErrorText();
        log("tracking")->error("Could not save activity: {}", error);
        if (!failingSince_) failingSince_ = started;
        {
            std::lock_guard lock(mutex_);
            retryAt_ = Clock::now() + configuration_.retryInterval;
        }
        report_(Report{.saved = false, .error = error, .failingFor = Clock::now() - *failingSince_});
        return;
    }
    failingSince_.reset();
    report_(Report{.saved = true, .error = {}, .failingFor = {}});
}

}  // namespace kelto
