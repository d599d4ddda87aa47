/*
 * Tests the exporter that writes activity segments and daily totals as CSV or JSON, and also its
 * all-time interval, default file names and project paths. The ExporterTest fixture registers two
 * apps and a small project tree in its constructor. Each test then stores segments or rollups and
 * calls run(), which exports inside a pool read with a fixed export time and the Berlin calendar,
 * so the output depends only on the stored rows. Whole files are checked against golden files by
 * expectGolden. Single cells are found by searching the output string, with CSV formula guarding
 * and quote doubling checked against JSON escaping.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <vector>
#include <sstream>

#include "activity_fixture.h"
#include "reporting/exporter.h"

namespace kelto {
namespace {

using testing::ActivityFixture;

// Golden files are compared byte for byte; KELTO_UPDATE_GOLDEN=1 rewrites them.
void expectGolden(const std::string& name, const std::string& actual) {
    // KELTO_GOLDEN_DIR has to be defined as a string when this file is compiled.
    const std::string path = std::string(KELTO_GOLDEN_DIR) + "/" + name;
    // Only the presence of the variable is checked, so any value, even "0", rewrites the file and
    // the test passes without comparing.
    if (std::getenv("KELTO_UPDATE_GOLDEN")) {
        // The temporary stream writes and closes at the end of this statement; binary mode keeps
        // CSV's "\r\n" line endings as they are.
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    // Binary mode on the read side too, so the byte-for-byte comparison sees exactly what was
    // written.
    std::ifstream in(path, std::ios::binary);
    // ASSERT_TRUE returns from this function, so a missing golden file fails the test with its
    // path instead of comparing against an empty string.
    ASSERT_TRUE(in) << path;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(actual, expected.str()) << name;
}

// 2024-03-05 00:00 in Berlin (23:00 UTC the day before).
constexpr double kMarch5 = 1709593200.0;
// The chosen Berlin day has no clock change, so kMarch5 + kDay is exactly the next local midnight.
constexpr double kDay = 86400.0;

class ExporterTest : public ::testing::Test {
protected:
    // The project tree is clients > acme > website. "formula" has a name that a spreadsheet would
    // read as a formula. "old" is deleted, yet seg-4 still refers to it.
    ExporterTest() {
        fx.app("com.example.editor", "Editor");
        fx.app("org.example.browser", "Browser");
        fx.project("clients", "Clients");
        fx.project("acme", "Acme", "clients");
        fx.project("website", "Website", "acme");
        fx.project("formula", "=SUM(A1)");
        fx.project("old", "Old", std::nullopt, /*deleted=*/true);
    }

    // The export runs inside a read on the fixture's pool. The fixed exportedAt and berlin keep
    // the timestamps and day boundaries in the output the same on every run.
    std::string run(ExportContent content, ExportFormat format, DateInterval interval) {
        std::ostringstream out;
        fx.pool().read([&](db::Connection& db) {
            // The output stream must stay valid for the whole call; the text is taken only after
            // the read returns.
            Exporter::exportTo(out, db, content, format, interval, exportedAt, berlin);
        });
        return out.str();
    }

    void recordSegments() {
        // 09:00 at +05:30, manually assigned, 3600.4 s.
        fx.segment({.id = "seg-1",
                    .appID = "com.example.editor",
                    .start = 1709609400.0,
                    .end = 1709609400.0 + 3600.4,
                    .tzOffset = 19800,
                    .projectID = "website",
                    .manualProjectID = "website",
                    .contextType = ContextType::file,
                    .contextValue = "~/Sites/acme/index.html",
                    .contextRoot = "~/Sites/acme",
                    .windowTitle = "=cmd|' /C calc'!A0"});
        // A fractional start at offset 0; 59.5 s.
        fx.segment({.id = "seg-2",
                    .appID = "org.example.browser",
                    .start = 1709632800.75,
                    .end = 1709632800.75 + 59.5,
                    .projectID = "formula",
                    .contextType = ContextType::url,
                    .contextValue = "https://example.com/a/b?q=1",
                    .contextDomain = "example.com",
                    .windowTitle = "Report, \"final\"\r\nv2"});
        // An app without a row, at -09:30, with emoji and bytes that are not UTF-8; 59.49 s.
        fx.segment({.id = "seg-3",
                    .appID = "com.example.unknown",
                    .start = 1709650800.0,
                    .end = 1709650800.0 + 59.49,
                    .tzOffset = -34200,
                    .contextType = ContextType::none,
                    .windowTitle = "Caf\xC3\xA9 \xF0\x9F\x98\x80 \xFF\xFE end"});
        // An offset no zone has; a deleted project keeps its path.
        fx.segment({.id = "seg-4",
                    .appID = "com.example.editor",
                    .start = 1709661600.0,
                    .end = 1709661720.0,
                    .tzOffset = 100000,
                    .projectID = "old",
                    .contextType = ContextType::title,
                    .contextValue = "-5",
                    .windowTitle = "-5"});
        // A deleted segment that starts inside the interval, so the golden files fix how deleted
        // rows are treated.
        fx.segment({.id = "seg-5",
                    .appID = "com.example.editor",
                    .start = 1709661800.0,
                    .end = 1709661900.0,
                    .deleted = true});
        // Starts before the interval: not exported, though it ends inside.
        fx.segment({.id = "seg-6",
                    .appID = "com.example.editor",
                    .start = kMarch5 - 60,
                    .end = kMarch5 + 60});
        // Starts at the interval's end: the next day's.
        fx.segment({.id = "seg-7",
                    .appID = "com.example.editor",
                    .start = kMarch5 + kDay,
                    .end = kMarch5 + kDay + 60});
        // Starts exactly at the interval's start; its project has no record.
        fx.segment({.id = "seg-8",
                    .appID = "org.example.browser",
                    .start = kMarch5,
                    .end = kMarch5 + 30,
                    .tzOffset = 3600,
                    .projectID = "ghost"});
    }

    // Only the rows for the two days of march5and6 count. The rows dated before and after that
    // range check that days outside the interval are left out.
    void recordRollups() {
        fx.rollup("2024-03-04", "device-1", "com.example.editor", "website", 500);
        // With the device-2 row below, this forms one group (same day, app and project); the CSV
        // has no device column, so the expected sum is 3000.4 + 600 = 3600.4.
        fx.rollup("2024-03-05", "device-1", "com.example.editor", "website", 3000.4);
        fx.rollup("2024-03-05", "device-2", "com.example.editor", "website", 600);
        // Groups whose rows differ in sign from their sum, in both orders.
        fx.rollup("2024-03-05", "device-1", "org.example.browser", "formula", 0);
        fx.rollup("2024-03-05", "device-2", "org.example.browser", "formula", 90);
        fx.rollup("2024-03-05", "device-1", "com.example.editor", "old", 50);
        // Together with the row above, the sum is 50 + (-50) = 0, although neither row is zero.
        fx.rollup("2024-03-05", "device-2", "com.example.editor", "old", -50);
        // An app with no registered row and no project: the group has an empty project.
        fx.rollup("2024-03-05", "device-1", "com.example.unknown", std::nullopt, 59.5);
        fx.rollup("2024-03-06", "device-2", "org.example.browser", std::nullopt, 90);
        fx.rollup("2024-03-06", "device-1", "org.example.browser", std::nullopt, 0);
        // "ghost" has no project record, so only its id can appear.
        fx.rollup("2024-03-06", "device-1", "com.example.editor", "ghost", 30);
        fx.rollup("2024-03-07", "device-1", "com.example.editor", "website", 100);
    }

    ActivityFixture fx;
    Calendar berlin{"Europe/Berlin", "de_DE"};
    Date exportedAt = dateFromSecondsSince1970(1709812800.0);  // 2024-03-07 12:00 UTC
    // The end of each interval is the next local midnight; seg-6 and seg-7 probe the two edges.
    DateInterval march5{dateFromSecondsSince1970(kMarch5),
                        dateFromSecondsSince1970(kMarch5 + kDay)};
    DateInterval march5and6{dateFromSecondsSince1970(kMarch5),
                            dateFromSecondsSince1970(kMarch5 + 2 * kDay)};
};

TEST_F(ExporterTest, SegmentFilesMatchByteForByte) {
    recordSegments();
    expectGolden("segments.csv", run(ExportContent::segments, ExportFormat::csv, march5));
    expectGolden("segments.json", run(ExportContent::segments, ExportFormat::json, march5));
}

TEST_F(ExporterTest, DailyTotalFilesSumEveryRowOfAGroup) {
    recordRollups();
    expectGolden("daily_totals.csv",
                 run(ExportContent::dailyTotals, ExportFormat::csv, march5and6));
    expectGolden("daily_totals.json",
                 run(ExportContent::dailyTotals, ExportFormat::json, march5and6));
}

TEST_F(ExporterTest, EmptyExportsHoldOnlyTheFrame) {
    // With no rows, CSV is just the header in this column order, still ended by "\r\n".
    EXPECT_EQ(run(ExportContent::segments, ExportFormat::csv, march5),
              "id,start,end,duration_seconds,app_id,app_name,project,project_id,"
              "manually_assigned,context_type,context,domain,root,window_title\r\n");
    EXPECT_EQ(run(ExportContent::dailyTotals, ExportFormat::csv, march5),
              "day,project,project_id,app_id,app_name,seconds\r\n");
    expectGolden("empty.json", run(ExportContent::dailyTotals, ExportFormat::json, march5));
}

// A stored context type is outside text like any other (another device or version wrote it): in
// CSV it is guarded as a formula would be; JSON holds it unchanged.
TEST_F(ExporterTest, AContextTypeIsGuardedLikeAnyOtherCell) {
    fx.segment({.id = "seg", .appID = "com.example.editor", .start = kMarch5, .end = kMarch5 + 60});
    // The value is written with plain SQL, bypassing the fixture, so the stored context type is
    // exactly this text with a leading space.
    fx.pool().write([](db::Connection& db) {
        db::execute(db, "UPDATE activity_segment SET context_type = ? WHERE id = 'seg'",
                    std::string(" =HYPERLINK(\"x\")"));
    });
    const std::string csv = run(ExportContent::segments, ExportFormat::csv, march5);
    // ",false," is the manually_assigned cell just before context_type. The apostrophe goes in
    // front despite the leading space, and the cell is quoted because it holds quotes, each of
    // which is doubled.
    EXPECT_NE(csv.find(",false,\"' =HYPERLINK(\"\"x\"\")\",,"), std::string::npos) << csv;
    const std::string json = run(ExportContent::segments, ExportFormat::json, march5);
    // JSON keeps the text unchanged apart from escaping each quote with a backslash.
    EXPECT_NE(json.find("\"context_type\": \" =HYPERLINK(\\\"x\\\")\""), std::string::npos) << json;
}

// Ids are stored text like any other: a foreign row's id or project id is guarded in CSV.
TEST_F(ExporterTest, IdCellsAreGuardedToo) {
    fx.segment({.id = "=HYPERLINK(\"a\")",
                .appID = "com.example.editor",
                .start = kMarch5,
                .end = kMarch5 + 60,
                .projectID = "+SUM(B1)"});
    fx.rollup("2024-03-05", "device-1", "@app", "-1+2", 60);
    const std::string segments = run(ExportContent::segments, ExportFormat::csv, march5);
    // The row begins right after the header's "\r\n". The guarded id is quoted for its quotes, and
    // the next cell is the start time.
    EXPECT_NE(segments.find("\r\n\"'=HYPERLINK(\"\"a\"\")\",2024-"), std::string::npos)
        << segments;
    // The project id gets the same apostrophe guard for its leading '+', followed by the
    // manually_assigned cell.
    EXPECT_NE(segments.find(",'+SUM(B1),false,"), std::string::npos) << segments;
    const std::string totals = run(ExportContent::dailyTotals, ExportFormat::csv, march5);
    // The project cell is empty because "-1+2" has no record. The app has no row either, so the
    // app_name cell repeats the guarded app id.
    EXPECT_NE(totals.find("\r\n2024-03-05,,'-1+2,'@app,'@app,60\r\n"), std::string::npos)
        << totals;
}

TEST_F(ExporterTest, AStreamThatFailsIsAnError) {
    recordSegments();
    // An ostream built on a null buffer starts with badbit set, so every write fails; the export
    // must report this by throwing instead of returning as if it had written everything.
    std::ostream broken(nullptr);
    fx.pool().read([&](db::Connection& db) {
        EXPECT_THROW(Exporter::exportTo(broken, db, ExportContent::segments, ExportFormat::csv,
                                        march5, exportedAt, berlin),
                     std::runtime_error);
    });
}

// Each exported duration is what the daily totals count: cut at the day's end, never at the
// time of the export (a segment recorded before the clock stepped back ends after it); the start
// and end stay as stored.
TEST_F(ExporterTest, DurationsAreCutAsTheDailyTotalsCountThem) {
    // 32503680000 s is where the end of "past" lies; the check at the bottom of this test reads it
    // back as a date in the year 3000.
    constexpr double kYear3000 = 32503680000;
    const double now = secondsSince1970(exportedAt);
    // Ends 600 s after the export time, which is still well before Berlin's midnight on the export
    // day.
    fx.segment({.id = "across", .appID = "a", .start = now - 3600, .end = now + 600});
    // 12:00 in Berlin on March 5, at +01:00: the day ends twelve hours later.
    fx.segment({.id = "past", .appID = "a", .start = kMarch5 + 43200, .end = kYear3000,
                .tzOffset = 3600});
    fx.segment({.id = "backwards", .appID = "a", .start = kMarch5 + 100, .end = kMarch5 + 40,
                .tzOffset = 3600});
    // The interval runs from Berlin midnight up to the export time; all three segments start
    // inside it.
    const std::string csv = run(ExportContent::segments, ExportFormat::csv,
                                {dateFromSecondsSince1970(kMarch5), exportedAt});
    // Id to its fields (these rows need no quoting).
    std::map<std::string, std::vector<std::string>> rows;
    // The last field of each line keeps the '\r' of the CRLF ending, which is harmless because
    // only the first four columns are read.
    std::istringstream lines(csv);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
        // The header line is stored too, under the key "id", which no case looks up.
        rows[fields.at(0)] = fields;
    }
    const std::pair<std::string, std::string> cases[] = {
        {"across", "4200"}, {"past", "43200"}, {"backwards", "0"}};
    // Worked durations: "across" keeps 3600 + 600 = 4200 and is not cut at the export time; "past"
    // starts at local noon and is cut at midnight, giving 43200; "backwards" ends before it
    // starts, giving 0 rather than a negative number.
    for (const auto& [id, duration] : cases) {
        // rows[id] inserts an empty vector for an id that was not exported, so this assertion
        // fails cleanly before index 3 is read.
        ASSERT_GE(rows[id].size(), 4u) << id;
        EXPECT_EQ(rows[id][3], duration) << id;
    }
    // Column 2 is the end, exported as stored even though the duration was cut.
    EXPECT_TRUE(rows["past"][2].starts_with("3000-01-01")) << rows["past"][2];
}

TEST_F(ExporterTest, AllTimeRunsFromTheFirstLiveSegmentToJustAfterNow) {
    const Date now = dateFromSecondsSince1970(1709812800.0);
    auto allTime = [&] {
        return fx.pool().read([&](db::Connection& db) { return Exporter::allTime(db, now); });
    };
    // With no segments, the interval is the single second after now, whose default file name is
    // just the export day.
    EXPECT_EQ(allTime(), (DateInterval{now, now + 1.0}));
    EXPECT_EQ(Exporter::defaultFileName(ExportContent::segments, allTime(), berlin),
              "kelto-activity-2024-03-07");

    // Deleted, and earlier than every other segment, so it must not set the start.
    fx.segment({.id = "gone", .appID = "a", .start = 1000, .end = 2000, .deleted = true});
    fx.segment({.id = "first", .appID = "a", .start = 1709600000.5, .end = 1709600100});
    // The start is the earliest live start, fraction included; the end is still now plus one
    // second.
    EXPECT_EQ(allTime(), (DateInterval{dateFromSecondsSince1970(1709600000.5), now + 1.0}));
    // A segment recorded in the future does not move the start past now.
    fx.pool().write([](db::Connection& db) { db::execute(db, "DELETE FROM activity_segment"); });
    fx.segment({.id = "later", .appID = "a", .start = 1809600000, .end = 1809600100});
    // A future start is clamped so that the start is never after now.
    EXPECT_EQ(allTime().start, now);
}

TEST(ExporterFileName, NamesTheContentAndItsDays) {
    Calendar ny("America/New_York");
    // Intervals end at the next day's midnight, and the name uses the last day inside the
    // interval, so an interval of one day names one date.
    const DateInterval day{ny.date(2024, 3, 5), ny.date(2024, 3, 6)};
    const DateInterval march{ny.date(2024, 3, 1), ny.date(2024, 4, 1)};
    EXPECT_EQ(Exporter::defaultFileName(ExportContent::segments, day, ny),
              "kelto-activity-2024-03-05");
    // A month interval ends on the first of the next month, so the range in the name closes on the
    // 31st.
    EXPECT_EQ(Exporter::defaultFileName(ExportContent::dailyTotals, march, ny),
              "kelto-daily-totals-2024-03-01-to-2024-03-31");
    // In a leap year, February's last day inside the interval is the 29th.
    const DateInterval leapFebruary{ny.date(2024, 2, 1), ny.date(2024, 3, 1)};
    EXPECT_EQ(Exporter::defaultFileName(ExportContent::dailyTotals, leapFebruary, ny),
              "kelto-daily-totals-2024-02-01-to-2024-02-29");
}

TEST(ExporterProjectPaths, WalkParentsUntilAMissingOrRepeatedProject) {
    auto project = [](std::string id, std::string name, std::optional<std::string> parent) {
        Project p;
        p.id = std::move(id);
        p.parentID = std::move(parent);
        p.name = std::move(name);
        return p;
    };
    // The path joins names from the root down with " / ". The walk stops at a parent that is
    // absent, or at one already visited in this walk.
    auto paths = Exporter::projectPaths({
        project("a", "A", std::nullopt),
        project("b", "B", "a"),
        project("c", "C", "b"),
        project("orphan", "Orphan", "missing"),
        project("x", "X", "y"),
        project("y", "Y", "x"),
        project("self", "Self", "self"),
        project("a", "Second A", std::nullopt),
        project("bad", "Bad \xFF", "a"),
    });
    EXPECT_EQ(paths.at("c"), "A / B / C");
    EXPECT_EQ(paths.at("orphan"), "Orphan");
    // x's parent y is added, then y's parent x is already in the path, so the walk stops: "Y / X",
    // and likewise "X / Y".
    EXPECT_EQ(paths.at("x"), "Y / X");
    EXPECT_EQ(paths.at("y"), "X / Y");
    EXPECT_EQ(paths.at("self"), "Self");
    // The second project with id "a" is ignored, so both "a" and the parent of "bad" use the first
    // name.
    EXPECT_EQ(paths.at("a"), "A");
    // The byte that is not UTF-8 in the name is replaced, as the expected bytes show, and is not
    // copied through.
    EXPECT_EQ(paths.at("bad"), "A / Bad \xEF\xBF\xBD");
}

}  // namespace
}  // namespace kelto
