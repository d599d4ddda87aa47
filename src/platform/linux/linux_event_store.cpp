/*
 * Turns iCalendar files on disk into calendars and events, and reports when those files change.
 * sources() lists the desktop's calendar folders first and then the program's .ics files, each
 * group sorted by name. calendars() and events() rebuild that list on every call, so nothing read
 * is kept between calls. A file watcher restarts a single-shot settle timer. When the timer fires,
 * the watched paths are refreshed and a size-and-time snapshot is compared with the last one;
 * changed() is emitted only when they differ. Unreadable, cut-short and capped files are logged
 * once each through reported_, which a mutex guards because the const query methods write it.
 */
#include "platform/linux/linux_event_store.h"

#include <QDesktopServices>
#include <QFileSystemWatcher>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>

#include "core/home_directory.h"
#include "core/log.h"
#include "platform/linux/icalendar_file.h"
#include "platform/linux/key_file.h"

namespace kelto::platform {

namespace fs = std::filesystem;

namespace {

// Quiet time after the last watcher signal before the folders are checked again. Each new signal
// restarts the timer, so writes that come 200 ms apart or closer give a single check.
constexpr int kSettleMs = 200;
// How long expanding the events of one parsed file may take in one read.
constexpr std::chrono::seconds kFileReadBudget{2};

// Directory entries sorted by name; nothing when the folder cannot be listed.
std::vector<fs::directory_entry> listing(const fs::path& folder) {
    std::vector<fs::directory_entry> out;
    std::error_code ec;
    // A listing error ends the loop, and the entries gathered before it are still returned,
    // sorted. A folder that cannot be opened gives an empty list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        out.push_back(*it);
    }
    // Sorting by file name makes the calendar order independent of the order the directory returns
    // its entries in.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a.path().filename() < b.path().filename();
    });
    return out;
}

bool isICalendarFile(const fs::directory_entry& entry) {
    std::error_code ec;
    // The extension is compared case-insensitively, so "Work.ICS" counts. A file named only ".ics"
    // has no extension in std::filesystem, so it does not count.
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    // is_regular_file follows symlinks, so a link to an .ics file also counts; any error from the
    // status check makes the result false.
    return ext == ".ics" && entry.is_regular_file(ec);
}

// A missing key and a key with an empty value are treated alike, so an empty DisplayName falls
// through to the next choice.
std::optional<std::string> nonEmpty(const std::map<std::string, std::string>& keys,
                                    const std::string& key) {
    auto it = keys.find(key);
    if (it == keys.end() || it->second.empty()) return std::nullopt;
    return it->second;
}

// The key file that describes a desktop calendar folder: the built-in calendar's folder is
// "system", its key file "system-calendar.source".
std::map<std::string, std::string> sourceKeys(const fs::path& sources, const std::string& uid) {
    // An empty result from "<uid>.source", whether the file is missing or holds no keys, falls
    // back to "<uid>-calendar.source".
    auto keys = readKeyFile(sources / (uid + ".source"));
    if (keys.empty()) keys = readKeyFile(sources / (uid + "-calendar.source"));
    return keys;
}

// Creates the missing folders of `path`, each readable by the owner only.
void createPrivateFolders(const fs::path& path) {
    std::error_code ec;
    // The recursion climbs until it reaches an existing ancestor or an empty path, then creates
    // the folders on the way back down, outermost first.
    if (path.empty() || fs::exists(path, ec)) return;
    createPrivateFolders(path.parent_path());
    // Permissions are set only on folders this call created, so a folder that already existed
    // keeps its mode; errors are ignored.
    if (fs::create_directory(path, ec)) fs::permissions(path, fs::perms::owner_all, ec);
}

}  // namespace

// All three folders lie under the home directory, so a different home gives a different set.
LinuxEventStore::Folders LinuxEventStore::Folders::standard() {
    fs::path home = homeDirectory();
    return {home / ".local/share/Kelto/calendars", home / ".local/share/evolution/calendar",
            home / ".config/evolution/sources"};
}

LinuxEventStore::LinuxEventStore(Folders folders, std::optional<std::string> timeZoneId,
                                 QObject* parent)
    : EventStore(parent),
      folders_(std::move(folders)),
      timeZoneId_(std::move(timeZoneId)),
      watcher_(new QFileSystemWatcher(this)),
      settle_(new QTimer(this)) {
    // A save touches a file several times: report the burst once.
    settle_->setSingleShot(true);
    settle_->setInterval(kSettleMs);
    connect(settle_, &QTimer::timeout, this, &LinuxEventStore::onFilesChanged);
    // File and folder changes restart the same timer. A file added to or removed from a watched
    // folder shows up only as a directory change.
    connect(watcher_, &QFileSystemWatcher::fileChanged, settle_, qOverload<>(&QTimer::start));
    connect(watcher_, &QFileSystemWatcher::directoryChanged, settle_, qOverload<>(&QTimer::start));
    // The baseline snapshot and the calendar flag are set here without emitting changed(), so only
    // later differences are announced.
    rewatch();
    lastSnapshot_ = snapshot();
    hasCalendars_ = !calendarFiles().empty();
}

LinuxEventStore::~LinuxEventStore() = default;

CalendarAuthorization LinuxEventStore::authorization() const {
    // Without any calendar there is nothing to show; "denied" offers the settings, which open
    // the folder where a calendar can be put.
    return hasCalendars_ ? CalendarAuthorization::granted : CalendarAuthorization::denied;
}

// Completes at once with no error, because there is no permission to ask for. authorization()
// still reports denied until a calendar file exists.
void LinuxEventStore::requestAccess(std::function<void(std::optional<std::string>)> done) {
    done(std::nullopt);
}

void LinuxEventStore::openSettings() {
    // The folder is created first so the file manager has a folder to open; any levels created
    // here are readable by the owner only.
    createPrivateFolders(folders_.programCalendars);
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(QString::fromStdString(folders_.programCalendars.string())));
}

std::optional<LinuxEventStore::Source> LinuxEventStore::desktopSource(
    const fs::path& folder) const {
    fs::path file = folder / "calendar.ics";
    std::error_code ec;
    // A folder without a regular "calendar.ics" is skipped silently, not logged as unreadable.
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    try {
        auto header = ICalendarFile::readHeader(file);
        // Reached only when the header parsed, so a file that failed before is logged again if it
        // fails later.
        readable(file);
        std::string uid = folder.filename().string();
        auto keys = sourceKeys(folders_.desktopSources, uid);
        Source source{{}, file};
        source.calendar.id = "evolution:" + uid;
        // The key file's DisplayName comes first, then the iCalendar name, then the folder name.
        // For example, folder "system" with no key file and no name is titled "system".
        source.calendar.title =
            nonEmpty(keys, "Data Source/DisplayName").value_or(header.name().value_or(uid));
        // When the key file names a parent, the parent's DisplayName becomes sourceTitle; a parent
        // that is missing or has no name leaves it unset.
        if (auto parent = nonEmpty(keys, "Data Source/Parent")) {
            source.calendar.sourceTitle =
                nonEmpty(readKeyFile(folders_.desktopSources / (*parent + ".source")),
                         "Data Source/DisplayName");
        }
        auto color = nonEmpty(keys, "Calendar/Color");
        // A colour in the key file takes precedence over the one in the calendar file's header.
        source.calendar.color = color ? colorFromHex(*color) : header.color();
        return source;
    } catch (const std::exception& e) {
        skipped(file, e.what());
        return std::nullopt;
    }
}

std::optional<LinuxEventStore::Source> LinuxEventStore::programSource(const fs::path& file) const {
    try {
        auto header = ICalendarFile::readHeader(file);
        readable(file);
        Source source{{}, file};
        // The id keeps the extension while the fallback title uses the stem: "work.ics" gives id
        // "kelto:work.ics" and title "work".
        source.calendar.id = "kelto:" + file.filename().string();
        source.calendar.title = header.name().value_or(file.stem().string());
        source.calendar.color = header.color();
        return source;
    } catch (const std::exception& e) {
        skipped(file, e.what());
        return std::nullopt;
    }
}

// Desktop calendars come first and program calendars after them; within each group the order comes
// from listing().
std::vector<LinuxEventStore::Source> LinuxEventStore::sources() const {
    std::vector<Source> out;
    for (const auto& entry : listing(folders_.desktopCalendars)) {
        std::error_code ec;
        if (!entry.is_directory(ec)) continue;
        if (auto source = desktopSource(entry.path())) out.push_back(std::move(*source));
    }
    for (const auto& entry : listing(folders_.programCalendars)) {
        if (!isICalendarFile(entry)) continue;
        if (auto source = programSource(entry.path())) out.push_back(std::move(*source));
    }
    return out;
}

std::vector<EventCalendar> LinuxEventStore::calendars() const {
    std::vector<EventCalendar> out;
    // Every call parses each header again, because sources() keeps nothing between calls.
    for (auto& source : sources()) out.push_back(std::move(source.calendar));
    return out;
}

std::vector<StoredEvent> LinuxEventStore::events(const DateInterval& interval,
                                                 const std::vector<std::string>& calendarIDs,
                                                 std::stop_token stop) const {
    // The zone is built for each query, so without an explicit id a change of the host's zone
    // applies from the next call on.
    Calendar local = timeZoneId_ ? Calendar(*timeZoneId_) : Calendar::current();
    // One budget for the whole query: many files must not multiply it.
    ICalendarFile::Budget budget;
    budget.stop = stop;
    std::vector<StoredEvent> out;
    for (const auto& source : sources()) {
        // Cancellation is checked between files; a stop during one file's expansion reaches it
        // through the budget's stop token.
        if (stop.stop_requested()) break;
        // Sources whose id was not asked for are skipped before their file is parsed.
        if (std::find(calendarIDs.begin(), calendarIDs.end(), source.calendar.id) ==
            calendarIDs.end()) {
            continue;
        }
        try {
            auto file = ICalendarFile::read(source.file);
            // From the end of the parse, whose own cost the file size bounds: a slow parse must
            // not leave an ordinary file no time at all.
            budget.deadline = std::chrono::steady_clock::now() + kFileReadBudget;
            // The budget carries kept across files. Comparing its left-out state before and after
            // this file logs the cap under the file where it first appeared, not under every later
            // file.
            const bool hadLeftOut = budget.kept && budget.kept->leftOut();
            auto events = file.events(interval, source.calendar.id, local, budget);
            if (budget.cutShort) cutShort(source.file, *budget.cutShort);
            if (!hadLeftOut && budget.kept->leftOut()) {
                leftOut(source.file, *budget.kept->leftOut());
            }
            out.insert(out.end(), std::make_move_iterator(events.begin()),
                       std::make_move_iterator(events.end()));
        } catch (const std::exception& e) {
            // A file that fails to parse contributes no events, and the remaining files are still
            // read.
            skipped(source.file, e.what());
        }
    }
    return out;
}

void LinuxEventStore::skipped(const fs::path& file, const std::string& reason) const {
    std::lock_guard lock(mutex_);
    // insert reports false for a key that is already present, so each file is logged once until
    // readable() erases its key.
    if (reported_.insert(file.string()).second) {
        log("calendar")->warn("Skipped the calendar file {}: {}", file.string(), reason);
    }
}

void LinuxEventStore::cutShort(const fs::path& file, const std::string& reason) const {
    std::lock_guard lock(mutex_);
    // The prefixed keys are separate from the plain skip key. readable() erases only the plain
    // path, so these warnings appear once per file for the store's lifetime.
    if (reported_.insert("cut:" + file.string()).second) {
        log("calendar")->warn("Read only part of the events of {}: {}", file.string(), reason);
    }
}

void LinuxEventStore::leftOut(const fs::path& file, const std::string& reason) const {
    std::lock_guard lock(mutex_);
    if (reported_.insert("left:" + file.string()).second) {
        log("calendar")->warn("Left out occurrences of {}: {}", file.string(), reason);
    }
}

void LinuxEventStore::readable(const fs::path& file) const {
    std::lock_guard lock(mutex_);
    reported_.erase(file.string());
}

// Chooses the same files as sources() without reading their headers, so a file that exists but
// cannot be read still counts toward hasCalendars_.
std::vector<fs::path> LinuxEventStore::calendarFiles() const {
    std::vector<fs::path> out;
    for (const auto& entry : listing(folders_.desktopCalendars)) {
        std::error_code ec;
        if (fs::is_regular_file(entry.path() / "calendar.ics", ec)) {
            out.push_back(entry.path() / "calendar.ics");
        }
    }
    for (const auto& entry : listing(folders_.programCalendars)) {
        if (isICalendarFile(entry)) out.push_back(entry.path());
    }
    return out;
}

std::vector<LinuxEventStore::FileState> LinuxEventStore::snapshot() const {
    std::vector<FileState> out;
    auto add = [&](const fs::path& path) {
        std::error_code ec;
        auto size = fs::file_size(path, ec);
        // A file whose size or time cannot be read is left out, so a file removed during the scan
        // just looks gone.
        if (ec) return;
        auto modified = fs::last_write_time(path, ec);
        if (ec) return;
        // The raw tick count of the file clock is enough, because snapshots are only compared with
        // each other.
        out.push_back({path.string(), modified.time_since_epoch().count(), size});
    };
    for (const auto& file : calendarFiles()) add(file);
    // Every entry of the sources folder is included, so renaming or recolouring a desktop calendar
    // in its key file counts as a change.
    for (const auto& entry : listing(folders_.desktopSources)) add(entry.path());
    return out;
}

// Builds the set of wanted paths, then adds and removes only the difference, so watches that are
// still wanted are left in place.
void LinuxEventStore::rewatch() {
    QStringList wanted;
    auto addPath = [&](const fs::path& path) {
        std::error_code ec;
        if (fs::exists(path, ec)) wanted << QString::fromStdString(path.string());
    };
    // A folder that does not exist yet is noticed through its parent.
    for (const auto& root :
         {folders_.programCalendars, folders_.desktopCalendars, folders_.desktopSources}) {
        std::error_code ec;
        // Only one level up is tried. For example, while ~/.local/share/Kelto/calendars is
        // missing, ~/.local/share/Kelto is watched instead, and only if that exists.
        addPath(fs::exists(root, ec) ? root : root.parent_path());
    }
    for (const auto& entry : listing(folders_.desktopCalendars)) {
        addPath(entry.path());
        // Each calendar folder and its file are watched separately, because rewriting calendar.ics
        // changes the file rather than the folder's list.
        addPath(entry.path() / "calendar.ics");
    }
    for (const auto& entry : listing(folders_.programCalendars)) {
        if (isICalendarFile(entry)) addPath(entry.path());
    }
    // Files and directories are compared as one list of path strings, matched exactly.
    QStringList watched = watcher_->files() + watcher_->directories();
    QStringList gone;
    for (const auto& path : watched) {
        if (!wanted.contains(path)) gone << path;
    }
    QStringList added;
    for (const auto& path : wanted) {
        if (!watched.contains(path)) added << path;
    }
    if (!gone.isEmpty()) watcher_->removePaths(gone);
    if (!added.isEmpty()) watcher_->addPaths(added);
}

void LinuxEventStore::onFilesChanged() {
    // Watching is refreshed first, so folders and files created since the last check are watched
    // before the comparison.
    rewatch();
    // Folders also change for files that are no calendar (the database's own files).
    auto now = snapshot();
    if (now == lastSnapshot_) return;
    lastSnapshot_ = std::move(now);
    // The flag is refreshed only when the snapshot differs; adding or removing a calendar file
    // always changes the snapshot.
    hasCalendars_ = !calendarFiles().empty();
    emit changed();
}

}  // namespace kelto::platform
