#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/activity_segment.h"
#include "tracking/activity_recorder.h"

namespace kelto {

// Activity the program could not save before it quit (the database locked by another program,
// a full disk), kept in a small file beside the database until the next start saves it. The
// file is only ever replaced whole: written to a temporary file, synced and renamed over it.
class RecordingJournal {
public:
    // "kelto.sqlite" gives "kelto.sqlite.unsaved", apart from SQLite's own "-journal", "-wal"
    // and "-shm" files.
    static std::filesystem::path besideDatabase(const std::filesystem::path& database);

    // `database` names the database the file is kept for (its local device's id); a file kept
    // for another one (the database was deleted and made anew) is set aside, never saved into
    // this one. Empty: any.
    explicit RecordingJournal(std::filesystem::path file, std::string database = {})
        : file_(std::move(file)), database_(std::move(database)) {}

    const std::filesystem::path& file() const { return file_; }
    bool exists() const;

    // Sets aside room for the file, so that it can still be written when the disk has filled
    // up by the time it is needed; release() gives the room back. Throws what the file system
    // reports.
    void reserve() const;
    void release() const;

    // Adds the segments and the names of their apps to what the file holds; a segment already
    // there is replaced by the new copy. `now` is the time of the hand-over. Throws what the
    // file system reports.
    void keep(const std::vector<ActivitySegment>& segments,
              const ActivityRecorder::AppNames& appNames, Date now) const;

    // Saves what the file holds, with the recorder's rules, and removes the file; saving a
    // segment again replaces its row, so a replay that is repeated stores nothing twice. When
    // the save fails (the database is still locked) the file stays for the next time, and the
    // error is logged. Entries this version cannot read are left in the file; a file kept for
    // another database is moved aside. Whether the readable entries are saved (true when there
    // is no file).
    bool replay(AppDatabase& database) const;

    // Removes the kept segments `takes` picks, and with `unreadableToo` the entries this version
    // cannot read; the file goes when nothing is left in it. Nothing happens without a file or
    // with one that is no journal. Throws what the file system reports.
    void erase(const std::function<bool(const ActivitySegment&)>& takes, bool unreadableToo) const;

private:
    std::filesystem::path file_;
    std::string database_;
};

}  // namespace kelto
