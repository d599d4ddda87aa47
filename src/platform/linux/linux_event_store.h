#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/event_store.h"

class QFileSystemWatcher;
class QTimer;

namespace kelto::platform {

// Calendars kept as iCalendar files: each "calendar.ics" of the desktop's local calendars and
// each ".ics" file in the program's calendars folder is one calendar. There is no permission
// to ask for: access counts as granted while at least one calendar file is there, and as
// denied without one, so that no empty calendar is shown.
class LinuxEventStore : public EventStore {
    Q_OBJECT
public:
    struct Folders {
        // Holds one ".ics" file per calendar.
        std::filesystem::path programCalendars;
        // Holds one folder per local calendar, each with its "calendar.ics".
        std::filesystem::path desktopCalendars;
        // Key files naming and colouring the desktop's calendars.
        std::filesystem::path desktopSources;

        static Folders standard();
    };

    // Floating times and all-day dates are read in `timeZoneId`, or in the host's zone of the
    // moment when none is given.
    explicit LinuxEventStore(Folders folders, std::optional<std::string> timeZoneId = {},
                             QObject* parent = nullptr);
    ~LinuxEventStore() override;

    CalendarAuthorization authorization() const override;
    void requestAccess(std::function<void(std::optional<std::string>)> done) override;
    // Opens the program's calendars folder in the file manager, creating it first.
    void openSettings() override;
    std::vector<EventCalendar> calendars() const override;
    std::vector<StoredEvent> events(const DateInterval& interval,
                                    const std::vector<std::string>& calendarIDs,
                                    std::stop_token stop = {}) const override;

private:
    struct Source {
        EventCalendar calendar;
        std::filesystem::path file;
    };
    struct FileState {
        std::string path;
        std::int64_t modified = 0;
        std::uintmax_t size = 0;
        bool operator==(const FileState&) const = default;
    };

    std::vector<Source> sources() const;
    std::optional<Source> desktopSource(const std::filesystem::path& folder) const;
    std::optional<Source> programSource(const std::filesystem::path& file) const;
    // Logs an unreadable file once, until it reads again.
    void skipped(const std::filesystem::path& file, const std::string& reason) const;
    void readable(const std::filesystem::path& file) const;
    // Logs a read that stopped at its limits, once per file.
    void cutShort(const std::filesystem::path& file, const std::string& reason) const;
    // Logs occurrences left out at the cap, once per file.
    void leftOut(const std::filesystem::path& file, const std::string& reason) const;
    // The calendar files present, in the order read.
    std::vector<std::filesystem::path> calendarFiles() const;
    std::vector<FileState> snapshot() const;
    void rewatch();
    void onFilesChanged();

    Folders folders_;
    std::optional<std::string> timeZoneId_;
    QFileSystemWatcher* watcher_;
    QTimer* settle_;
    std::vector<FileState> lastSnapshot_;
    bool hasCalendars_ = false;
    mutable std::mutex mutex_;
    mutable std::set<std::string> reported_;
};

}  // namespace kelto::platform
