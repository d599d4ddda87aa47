#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

#include "recording_support.h"
#include "storage/data_maintenance.h"
#include "storage/kept_erasures.h"
#include "tracking/activity_recorder.h"

#include <nlohmann/json.hpp>

namespace kelto {
namespace {

namespace fs = std::filesystem;
using testing::segment;
using testing::storedSegments;

// 2024-03-05 09:00:00 UTC.
constexpr double kNine = 1709629200.0;

// An erasure confirmed while another program held the database, kept beside it for the next
// start, and what the recorder saves from that start on.
class KeptErasureTest : public ::testing::Test {
protected:
    testing::TemporaryFolder folder;
    const fs::path file = folder.path() / "kelto.sqlite";
    const fs::path kept = KeptErasures::besideDatabase(file);
    const Date now = dateFromSecondsSince1970(kNine + 3600);
    std::unique_ptr<AppDatabase> database = open();

    std::unique_ptr<AppDatabase> open() const {
        return std::make_unique<AppDatabase>(db::Pool::open(file, AppDatabase::configuration()),
                                             file, "Mac", platform::FakeSystemInfo());
    }
    // The next start: the database opened again, a window in front recorded, the erasures
    // left finished.
    void start() {
        database = open();
        recordInFront();
        DataMaintenance(*database).resumeUnfinished();
    }
    // The recorder saves the segment open in front, a minute longer each time.
    void recordInFront() {
        ++minutes;
        ActivityRecorder(*database).record(
            {segment("in front", "com.front", kNine, 60.0 * minutes)}, {}, now);
    }
    void save(const std::string& id) {
        ActivityRecorder(*database).record({segment(id, "com.backup", kNine - 7200, 60)}, {}, now);
    }
    // Delete All, kept with the bound it had on the database it was confirmed on.
    void keepDeleteAll(std::int64_t lastRow) {
        KeptErasures::keep(kept, database->localDevice().id,
                           {.id = "asked",
                            .job = {.kind = ErasureJob::Kind::all,
                                    .from = std::numeric_limits<double>::lowest(),
                                    .to = std::numeric_limits<double>::max(),
                                    .position = std::numeric_limits<double>::lowest(),
                                    .lastRow = lastRow,
                                    .rebuild = true}});
    }
    std::vector<std::string> ids() {
        std::vector<std::string> out;
        for (const auto& s : storedSegments(*database)) out.push_back(s.id);
        std::sort(out.begin(), out.end());
        return out;
    }
    int minutes = 0;
};

// Confirmed on a database of 50 rows, which a backup of three replaced before the next start:
// the backup's rows go, and every minute recorded from the start stays, its row included as it
// grows on after the erasure.
TEST_F(KeptErasureTest, AKeptErasureNeverTakesWhatIsRecordedFromTheNextStart) {
    for (const auto* id : {"backup 1", "backup 2", "backup 3"}) save(id);
    keepDeleteAll(50);

    start();
    EXPECT_EQ(ids(), std::vector<std::string>{"in front"});
    recordInFront();
    EXPECT_EQ(ids(), std::vector<std::string>{"in front"});
    EXPECT_EQ(storedSegments(*database).at(0).duration(), 120);
    EXPECT_FALSE(fs::exists(kept));
}

// Stored once: the file put back after it was stored (as a failed removal, or a crash between
// storing and removing it, leaves it) erases nothing recorded since, though the rows recorded
// since took the rowids the erasure freed.
TEST_F(KeptErasureTest, AKeptErasureIsStoredOnce) {
    save("asked about");
    keepDeleteAll(1);
    fs::copy_file(kept, folder.path() / "copy");

    database = open();
    DataMaintenance(*database).resumeUnfinished();
    EXPECT_TRUE(ids().empty());
    save("recorded since");
    ASSERT_EQ(testing::readOne<std::int64_t>(
                  *database, "SELECT rowid FROM activity_segment WHERE id = 'recorded since'"),
              1);
    fs::copy_file(folder.path() / "copy", kept);

    start();
    EXPECT_EQ(ids(), (std::vector<std::string>{"in front", "recorded since"}));
    EXPECT_FALSE(fs::exists(kept));
}

// Kept with no bound (another program held the database even from readers when it was
// refused): its scope is what the next start finds before its first save.
TEST_F(KeptErasureTest, AnErasureKeptWithoutABoundTakesWhatWasStoredBeforeTheFirstSave) {
    save("asked about");
    keepDeleteAll(1);
    auto entry = KeptErasures::load(kept, database->localDevice().id).at(0);
    entry.job.lastRow.reset();
    KeptErasures::keep(kept, database->localDevice().id, entry);

    start();
    EXPECT_EQ(ids(), std::vector<std::string>{"in front"});
}

// Far more kept erasures than anyone confirms (a planted file): none is stored, and the file is
// set aside. Up to the limit, they are stored in one pass.
TEST_F(KeptErasureTest, KeptErasuresAreBoundedInNumber) {
    save("kept");
    const ErasureJob missing{.kind = ErasureJob::Kind::range,
                             .from = kNine + 7200,
                             .to = kNine + 7201,
                             .position = kNine + 7200};
    const ErasureJob everything{.kind = ErasureJob::Kind::all,
                                .from = std::numeric_limits<double>::lowest(),
                                .to = std::numeric_limits<double>::max(),
                                .position = std::numeric_limits<double>::lowest()};
    nlohmann::json planted = nlohmann::json::array();
    for (std::size_t i = 0; i <= KeptErasures::kMostEntries; ++i) {
        planted.push_back(ErasureJobs::encode(i == 0 ? everything : missing));
    }
    std::ofstream(kept) << nlohmann::json{
        {"database", database->localDevice().id},
        {"erasures", planted}}.dump();
    start();
    EXPECT_EQ(ids(), (std::vector<std::string>{"in front", "kept"}));
    EXPECT_TRUE(fs::exists(kept.string() + ".unreadable"));

    for (std::size_t i = 0; i < KeptErasures::kMostEntries; ++i) {
        KeptErasures::keep(kept, database->localDevice().id,
                           {.id = std::to_string(i), .job = missing});
    }
    EXPECT_THROW(
        KeptErasures::keep(kept, database->localDevice().id, {.id = "one more", .job = everything}),
        std::length_error);
    start();
    EXPECT_EQ(ids(), (std::vector<std::string>{"in front", "kept"}));
    EXPECT_FALSE(fs::exists(kept));
}

}  // namespace
}  // namespace kelto
