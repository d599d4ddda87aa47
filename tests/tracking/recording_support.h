#pragma once

// Reading back and breaking a test database, and catching what the tracking logger says.

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/tracked_app.h"
#include "db/records.h"
#include "storage/storage_test_support.h"
#include "support/log_capture.h"

namespace kelto::testing {

inline std::vector<ActivitySegment> storedSegments(AppDatabase& database) {
    return database.pool().read([](db::Connection& c) {
        return db::fetchAll<ActivitySegment>(c, "SELECT * FROM activity_segment ORDER BY id");
    });
}

inline std::vector<TrackedApp> storedApps(AppDatabase& database) {
    return database.pool().read([](db::Connection& c) {
        return db::fetchAll<TrackedApp>(c, "SELECT * FROM app ORDER BY id");
    });
}

inline std::int64_t rowCount(AppDatabase& database, const std::string& table) {
    return readOne<std::int64_t>(database, "SELECT COUNT(*) FROM " + table);
}

// Every write fails from now on (reads still work), or works again.
inline void setReadOnly(AppDatabase& database, bool readOnly) {
    database.writer().writeWithoutTransaction([&](db::Connection& c) {
        c.exec(readOnly ? "PRAGMA query_only = 1" : "PRAGMA query_only = 0");
    });
}

// A file system of 2 MB of its own at `folder`/disk, where this machine lets a test mount one
// (`problem` says why not otherwise), that a test can fill up and free again.
class SmallDisk {
public:
    explicit SmallDisk(const std::filesystem::path& folder) : path_(folder / "disk") {
        std::filesystem::create_directory(path_);
        if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=2m") != 0) {
            problem_ = std::string("cannot mount here: ") + std::strerror(errno);
        }
    }
    ~SmallDisk() {
        if (problem_.empty()) ::umount2(path_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const std::string& problem() const { return problem_; }
    const std::filesystem::path& path() const { return path_; }
    void fill() const {
        std::ofstream filler(path_ / "filler", std::ios::binary);
        std::string block(4096, 'x');
        while (filler.write(block.data(), block.size())) {
        }
    }
    void free() const { std::filesystem::remove(path_ / "filler"); }

private:
    std::filesystem::path path_;
    std::string problem_;
};

}  // namespace kelto::testing
