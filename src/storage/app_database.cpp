#include "storage/app_database.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "core/error_text.h"
#include "core/log.h"
#include "core/move_aside.h"
#include "core/text.h"
#include "core/uuid_v7.h"
#include "db/lock_waits.h"
#include "db/records.h"
#include "storage/kept_erasures.h"
#include "storage/schema.h"
#include "storage/write_ahead_log.h"

namespace kelto {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void throwFileError(const std::string& what, const fs::path& path) {
    throw fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

fs::path dataHome() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    if (!home || home[0] != '/') {
        throw fs::filesystem_error("Could not find the home folder",
                                   std::make_error_code(std::errc::no_such_file_or_directory));
    }
    return fs::path(home) / ".local" / "share";
}

// Creates an empty database file readable by the owner only; an existing file is kept as is.
void createPrivateFile(const fs::path& file) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
    } else if (errno != EEXIST) {
        throwFileError("Could not create the database file", file);
    }
}

// Sets the owner-only mode again at every open: a folder left by an older version, a copy or a
// restore may be open to others.
void keepFolderPrivate(const fs::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) throwFileError("Could not read the folder's permissions", folder);
    if ((info.st_mode & 07777) == 0700) return;
    if (::chmod(folder.c_str(), 0700) != 0) throwFileError("Could not make the folder private", folder);
}

// Where SQLite keeps the database's write-ahead log and shared memory: beside the file it
// opens, which is the target of a link at `file` (a database kept on another disk).
fs::path besideOpenedFile(const fs::path& file) {
    char* real = ::realpath(file.c_str(), nullptr);
    if (!real) return file;
    fs::path resolved(real);
    std::free(real);
    return resolved;
}

std::vector<fs::path> logFiles(const fs::path& opened) {
    return {opened.string() + "-wal", opened.string() + "-shm"};
}

// The descriptor of `path` opened for reading without following a link or waiting; -1 when
// that fails (errno tells why).
int openForReading(const fs::path& path, int linkFlag = O_NOFOLLOW) {
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | linkFlag);
}

// Whether `path` is a regular file (a link is not followed) of which `holds` is true.
bool isRegularFileThat(const fs::path& path,
                       const std::function<bool(int, const struct stat&)>& holds) {
    const int fd = openForReading(path);
    if (fd < 0) return false;
    struct stat info {};
    const bool is = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && holds(fd, info);
    ::close(fd);
    return is;
}

// Tells the database's own log files from what only stands at their names. A log that holds
// anything is the database's only when SQLite takes its header and it names the database's page
// size; with one name it is then SQLite's to use, as is an index or an empty log with one name. A
// second name (a copy of the folder made with hard links, as backup tools make) hides nothing of
// the user's only when the content is the database's, and another database's log can pass all
// that: what ties a log to the database is the index SQLite keeps beside it, which names the
// salts drawn at random for that log. So a log with a second name is used, with the last commits
// a crash left in it, only when the index beside it was built from it, and an index with a second
// name only when it was built from the log kept; anything else with a second name goes aside.
class OwnLogFiles {
public:
    explicit OwnLogFiles(const fs::path& opened) : index_(logFiles(opened)[1]) {
        const int fd = openForReading(opened, 0);
        if (fd < 0) return;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            pageSize_ = WriteAheadLog::databasePageSize(fd);
        }
        ::close(fd);
    }

    // Whether the regular file open at `fd` is the log (`index` false) or index of the
    // database. Reading the log's header first makes the index's judgement.
    bool owns(int fd, const struct stat& info, bool index) {
        if (index) return info.st_nlink == 1 || (log_ && WriteAheadLog::indexesLog(fd, *log_));
        if (info.st_size == 0) return info.st_nlink == 1;
        log_ = WriteAheadLog::logHeader(fd);
        if (log_ && (log_->pageSize != pageSize_ || (info.st_nlink > 1 && !indexedBeside(*log_)))) {
            log_.reset();
        }
        return log_.has_value();
    }

private:
    bool indexedBeside(const WriteAheadLog::Header& log) const {
        return isRegularFileThat(
            index_, [&](int fd, const struct stat&) { return WriteAheadLog::indexesLog(fd, log); });
    }

    fs::path index_;
    std::optional<std::uint32_t> pageSize_;
    std::optional<WriteAheadLog::Header> log_;
};

// Whether `name` holds the database's own log file; false for anything else, a link included.
bool isOwnLogFile(const fs::path& name, bool index, OwnLogFiles& own) {
    return isRegularFileThat(
        name, [&](int fd, const struct stat& info) { return own.owns(fd, info, index); });
}

// SQLite makes the log files itself and writes through whatever stands at their names: a link
// (dangling or not), a pipe, a folder, or a file that is not the database's log or index is the
// user's, moved aside before the open, and never written through nor changed.
void clearLogFileNames(const fs::path& opened, OwnLogFiles& own) {
    bool index = false;
    for (const auto& name : logFiles(opened)) {
        struct stat info {};
        const bool present = ::lstat(name.c_str(), &info) == 0;
        const bool isIndex = std::exchange(index, true);
        if (!present) {
            if (errno == ENOENT) continue;
            throwFileError("Could not read the file", name);
        }
        if (S_ISREG(info.st_mode) && isOwnLogFile(name, isIndex, own)) continue;
        const auto aside = moveAside(name, ".not-kelto");
        log("database")->warn("{} was no file of the database's; it is moved to {}",
                              name.string(), aside.string());
    }
}

// Sets the owner-only mode again at every open (a file left by an older version, a copy or a
// restore may be open to others) on the file itself, opened without waiting or following a
// link, and only when it is this user's plain file that `ours` takes for the database's.
void keepFilePrivate(const fs::path& path, int linkFlag,
                     const std::function<bool(int, const struct stat&)>& ours) {
    const int fd = openForReading(path, linkFlag);
    if (fd < 0) {
        if (errno == ENOENT || errno == ELOOP) return;
        throwFileError("Could not open the file", path);
    }
    struct stat info {};
    const bool change = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                        info.st_uid == ::geteuid() && (info.st_mode & 07777) != 0600 &&
                        ours(fd, info);
    const bool kept = !change || ::fchmod(fd, 0600) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    if (!kept) throwFileError("Could not make the file private", path);
}

// The database (through a link the user made, which is how it is kept elsewhere) when it begins
// as one, and its log files beside it: their mode is the database's, through every name.
void keepDatabaseFilesPrivate(const fs::path& file, const fs::path& opened, OwnLogFiles& own) {
    keepFilePrivate(file, 0, [](int fd, const struct stat&) {
        return WriteAheadLog::databasePageSize(fd).has_value();
    });
    bool index = false;
    for (const auto& name : logFiles(opened)) {
        keepFilePrivate(name, O_NOFOLLOW, [&, isIndex = std::exchange(index, true)](
                                              int fd, const struct stat& info) {
            return own.owns(fd, info, isIndex);
        });
    }
}

}  // namespace

void AppDatabase::createPrivateFolders(const fs::path& folder) {
    fs::path path;
    for (const auto& part : folder) {
        path /= part;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            throwFileError("Could not create the folder", path);
        }
    }
    if (!fs::is_directory(folder)) {
        errno = ENOTDIR;
        throwFileError("Could not create the folder", folder);
    }
}

fs::path AppDatabase::defaultLocation() {
    return dataHome() / "Kelto" / "kelto.sqlite";
}

std::unique_ptr<AppDatabase> AppDatabase::openOnDisk(const platform::SystemInfo& system) {
    auto file = defaultLocation();
    createPrivateFolders(file.parent_path());
    keepFolderPrivate(file.parent_path());
    createPrivateFile(file);
    const fs::path opened = besideOpenedFile(file);
    OwnLogFiles own(opened);
    clearLogFileNames(opened, own);
    // Before SQLite opens them: closing any descriptor of a file drops every lock this process
    // holds on it, SQLite's included, which would corrupt its shared-memory index.
    keepDatabaseFilesPrivate(file, opened, own);
    try {
        auto pool = db::Pool::open(file, configuration());
        return std::make_unique<AppDatabase>(std::move(pool), file, computerName(system), system);
    } catch (const fs::filesystem_error&) {
        throw;
    } catch (const std::exception& e) {
        // SQLite's texts do not say which file they are about; the start-up error must.
        const std::string what = file.string() + ": " + e.what();
        if (db::isLockedElsewhere(e)) throw db::LockedElsewhere(what);
        throw db::Error(what);
    }
}

std::unique_ptr<AppDatabase> AppDatabase::inMemory(const std::string& deviceName,
                                                   const platform::SystemInfo& system) {
    return std::make_unique<AppDatabase>(db::Pool::inMemory(configuration()), std::nullopt,
                                         deviceName, system);
}

db::Configuration AppDatabase::configuration() {
    return {.prepare = [](db::Connection& db) {
        db.exec("PRAGMA secure_delete = ON");
        db.exec("PRAGMA synchronous = FULL");
    }};
}

std::string AppDatabase::computerName(const platform::SystemInfo& system) {
    auto name = system.computerName();
    return name && !name->empty() ? *name : "This Computer";
}

std::optional<std::string> AppDatabase::hardwareModel(const platform::SystemInfo& system) {
    auto raw = system.hardwareModel();
    if (!raw) return std::nullopt;
    std::string model = raw->substr(0, raw->find('\0'));
    if (model.empty() || text::validUtf8(model) != model) return std::nullopt;
    return model;
}

AppDatabase::AppDatabase(std::unique_ptr<db::Pool> pool, std::optional<fs::path> location,
                         const std::string& deviceName, const platform::SystemInfo& system)
    : pool_(std::move(pool)),
      location_(std::move(location)),
      rules_(std::make_unique<RuleCache>()),
      gates_(std::make_unique<GateCache>()) {
    Schema::migrator().migrate(*pool_);
    std::optional<std::string> newest;
    auto registered = pool_->read([&](db::Connection& db) {
        newest = db::fetchOne<std::string>(db, "SELECT MAX(hlc) FROM change_log");
        return db::fetchOne<Device>(db, "SELECT * FROM device WHERE is_local = ?", true);
    });
    try {
        localDevice_ = pool_->write([&](db::Connection& db) {
            // A read-only file opens and begins write transactions without complaint; only a
            // write statement fails. Fail here, at start-up, rather than at every save.
            db.exec("UPDATE device SET is_local = is_local WHERE 0");
            auto device = registerLocalDevice(db, deviceName, system);
            newest = db::fetchOne<std::string>(db, "SELECT MAX(hlc) FROM change_log");
            return device;
        });
    } catch (const std::exception& e) {
        // Another program's write lock says nothing of the file: a database that needs no
        // write to open is used, and the saves wait for the lock to go.
        if (!registered || !db::isLockedElsewhere(e)) throw;
        log("database")->warn("The database is locked by another program; saving waits for it");
        localDevice_ = *registered;
    }
    std::optional<HLCTimestamp> last;
    if (newest) last = HLCTimestamp::parse(*newest);
    clock_ = std::make_unique<HybridLogicalClock>(localDevice_.id, last,
                                                  HybridLogicalClock::systemMillis);
    keptErasures_ = std::make_unique<KeptErasureIntake>(
        location_ ? std::optional(KeptErasures::besideDatabase(*location_)) : std::nullopt,
        localDevice_.id, *deletedSegments_);
    reloadRules();
    reloadGates();
    if (!pool_->read([](db::Connection& db) { return ActivitySearchIndex::status(db).complete(); })) {
        searchIndexFiller_ = std::make_unique<ActivitySearchIndex::Filler>(
            *pool_, ActivitySearchIndex::Filler::Options{.stop = stop_.get_token(),
                                                  .onWrite = {},
                                                  .budget = ActivitySearchIndex::kFillBudget,
                                                  .checkpointPages =
                                                      BackgroundWrites::kCheckpointPages});
    }
}

Device AppDatabase::registerLocalDevice(db::Connection& db, const std::string& name,
                                        const platform::SystemInfo& system) {
    if (auto existing = db::fetchOne<Device>(db, "SELECT * FROM device WHERE is_local = ?", true)) {
        return *existing;
    }
    Date now = currentDate();
    Device device{.id = KeltoID::make(now),
                  .name = name,
                  .model = hardwareModel(system),
                  .isLocal = true,
                  .lastSeen = now};
    db::insert(db, device);
    return device;
}

void AppDatabase::reloadRules() {
    pool_->read([&](db::Connection& db) { rules_->reload(db); });
}

void AppDatabase::reloadGates() {
    pool_->read([&](db::Connection& db) { gates_->reload(db, localDevice_.id); });
}

void AppDatabase::truncateWAL() noexcept {
    try {
        pool_->writeWithoutTransaction([](db::Connection& db) {
            int rc = sqlite3_wal_checkpoint_v2(db.getHandle(), "main", SQLITE_CHECKPOINT_TRUNCATE,
                                               nullptr, nullptr);
            if (rc != SQLITE_OK) throw SQLite::Exception(db.getHandle(), rc);
        });
    } catch (...) {
        log("database")->error("Could not checkpoint the database: {}", currentErrorText());
    }
}

void AppDatabase::compactChangeLog(std::stop_token stop) {
    // Entries looked at per write; each one's newer sibling is found through the record index.
    constexpr int kEntriesPerStep = 1000;
    const auto quit = stopToken();
    std::int64_t after = std::numeric_limits<std::int64_t>::min();
    while (!quit.stop_requested() && !stop.stop_requested()) {
        auto reached = pool_->write([&](db::Connection& db) -> std::optional<std::int64_t> {
            auto count = db::fetchOne<std::int64_t>(db, "SELECT COUNT(*) FROM sync_state");
            if (count.value_or(0) != 0) return std::nullopt;
            auto upto = db::fetchOne<std::int64_t>(
                db, "SELECT MAX(seq) FROM (SELECT seq FROM change_log WHERE seq > ? ORDER BY seq "
                    "LIMIT ?)",
                after, kEntriesPerStep);
            if (!upto) return std::nullopt;
            db::execute(db,
                        "DELETE FROM change_log WHERE seq > ? AND seq <= ?\n"
                        "AND EXISTS (SELECT 1 FROM change_log n\n"
                        "  WHERE n.table_name = change_log.table_name\n"
                        "  AND n.record_id = change_log.record_id AND n.seq > change_log.seq)",
                        after, *upto);
            return upto;
        });
        if (!reached) return;
        after = *reached;
    }
}

}  // namespace kelto
