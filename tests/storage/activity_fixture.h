#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db/records.h"
#include "storage/rollups.h"
#include "storage_test_support.h"

namespace kelto::testing {

// A database file in a temporary folder, removed afterwards.
class FileDatabase {
public:
    FileDatabase()
        : file_(folder_.path() / "kelto.sqlite"),
          database_(std::make_unique<AppDatabase>(
              db::Pool::open(file_, AppDatabase::configuration()), file_, "Test Mac",
              platform::FakeSystemInfo("Test Mac", "Model1,1"))) {}

    // Closes the database and opens its file again, as the next start of the program does.
    void reopen() {
        database_.reset();
        database_ = std::make_unique<AppDatabase>(
            db::Pool::open(file_, AppDatabase::configuration()), file_, "Test Mac",
            platform::FakeSystemInfo("Test Mac", "Model1,1"));
    }

    AppDatabase& operator*() { return *database_; }
    AppDatabase* operator->() { return database_.get(); }
    const std::filesystem::path& file() const { return file_; }
    std::uintmax_t walSize() const { return std::filesystem::file_size(file_.string() + "-wal"); }

    // Stores the segments as they are (device "dev", no change-log rows) and rebuilds all
    // rollups.
    void insert(const std::vector<ActivitySegment>& segments) {
        database_->writer().write([&](db::Connection& db) {
            for (auto s : segments) {
                if (s.deviceID.empty()) s.deviceID = "dev";
                db::insert(db, s);
            }
            Rollups::rebuildAll(db);
        });
    }
    void exec(const std::string& sql) {
        database_->writer().write([&](db::Connection& db) { db.exec(sql); });
    }
    template <class T>
    std::vector<T> fetch(const std::string& sql) {
        return database_->pool().read(
            [&](db::Connection& db) { return db::fetchAll<T>(db, sql); });
    }
    std::int64_t count(const std::string& sql) { return fetch<std::int64_t>(sql).at(0); }
    template <class F>
    auto read(F&& f) {
        return database_->pool().read(std::forward<F>(f));
    }

private:
    TemporaryFolder folder_;
    std::filesystem::path file_;
    std::unique_ptr<AppDatabase> database_;
};

// A live segment with a title context only.
inline ActivitySegment titled(std::string id, std::string app, double start, double seconds,
                              std::optional<std::string> title) {
    auto s = segment(std::move(id), std::move(app), start, seconds);
    s.contextType = ContextType::title;
    s.contextValue = std::nullopt;
    s.contextDomain = std::nullopt;
    s.windowTitle = std::move(title);
    return s;
}

}  // namespace kelto::testing
