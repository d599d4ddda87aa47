/*
 * Tests the export sheet model: its file names, intervals and remembered choices, its single
 * running preparation, and its failures on full or read-only folders. It also checks saving onto a
 * symbolic link. The fixture opens models with preferences backed by fake user defaults. prepare()
 * and save() start the model's work and wait until it is no longer working. exported() renders
 * what the exporter writes for an interval, so the prepared and saved files can be compared byte
 * for byte. Failure tests use ConstrainedFolder, pointing TMPDIR at it for preparation, or
 * targeting it for saving.
 */
#include "mainwindow/export/export_sheet_model.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "mainwindow/export/constrained_folder.h"
#include "mainwindow/screen_database.h"
#include "platform/fake/fake_user_defaults.h"
#include "reporting/exporter.h"
#include "shell/kit/preferences.h"

namespace kelto {
namespace {

using testing::ConstrainedFolder;

// Returns an empty array when the file cannot be opened, so a missing file compares as empty
// content.
QByteArray contents(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

class ExportSheetModelTest : public testing::ScreenDatabase {
protected:
    // A default-constructed selection means none was given, and becomes the day containing now.
    // allTime is passed straight through and opens the sheet on the all-time range.
    std::unique_ptr<ExportSheetModel> open(bool allTime = false,
                                           PeriodSelection selection = {}) {
        if (selection == PeriodSelection{}) selection = {Period::day, now};
        return std::make_unique<ExportSheetModel>(*database, selection, preferences, environment(),
                                                  allTime);
    }

    // Prepares and waits for the outcome.
    void prepare(ExportSheetModel& model) {
        model.prepare();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.state().isWorking; }, 10000));
    }
    void save(ExportSheetModel& model, const QString& path) {
        model.saveTo(path);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.state().isWorking; }, 10000));
    }

    // What the exporter writes for the interval at `now`.
    std::string exported(ExportContent content, ExportFormat format, const DateInterval& interval) {
        std::ostringstream out;
        database->pool().read([&](db::Connection& c) {
            Exporter::exportTo(out, c, content, format, interval, now, calendar);
        });
        return out.str();
    }

    // A day of activity with long titles, some tens of kilobytes as CSV.
    void addBusyDay() {
        // Creates 120 segments a minute apart, each 50 s long, with 400-character titles cycling
        // through the letters. That is 48000 title bytes, well over ConstrainedFolder's default
        // room of 16 KB.
        for (int i = 0; i < 120; ++i) {
            addSegment("s" + std::to_string(i), "editor", calendar.date(2024, 5, 14, 8) + i * 60.0, 50,
                       ContextType::title, std::string(400, 'a' + i % 26));
        }
    }

    platform::FakeUserDefaults defaults;
    kit::Preferences preferences{defaults};
};

// The title holds a comma and quotes, so the CSV quoting must match the exporter's. Segment b
// falls on the 13th, outside the day, and must be left out.
TEST_F(ExportSheetModelTest, ThePreparedFileIsTheExportAndSavingItClosesTheSheet) {
    addSegment("a", "editor", calendar.date(2024, 5, 14, 9), 600, ContextType::title, "Plan, \"v2\"");
    addSegment("b", "editor", calendar.date(2024, 5, 13, 9), 600);
    auto model = open();
    EXPECT_EQ(model->state().periodTitle, "Tue, May 14, 2024");
    prepare(*model);
    ASSERT_FALSE(model->state().errorMessage) << *model->state().errorMessage;
    // The save panel is requested once per preparation, and the file name carries no extension.
    EXPECT_EQ(model->state().saverRequests, 1);
    EXPECT_EQ(model->state().fileName, "kelto-activity-2024-05-14");
    const auto day = calendar.dateInterval(CalendarUnit::day, now).value();
    const std::string expected = exported(ExportContent::segments, ExportFormat::csv, day);
    EXPECT_EQ(contents(model->preparedFile()).toStdString(), expected);

    const QString target = QString::fromStdString((folder.path() / "out.csv").string());
    // A successful save marks the sheet done and disables exporting again; the target equals the
    // exported CSV.
    save(*model, target);
    EXPECT_FALSE(model->state().errorMessage);
    EXPECT_TRUE(model->state().isDone);
    EXPECT_FALSE(model->state().canExport);
    EXPECT_EQ(contents(target).toStdString(), expected);
}

// Cases run in order and share one database: the first records nothing, and each later case adds a
// 2 h segment from 23:00 on March 30 into the 31st. The segment id includes the case name so each
// insert stays unique.
TEST_F(ExportSheetModelTest, RangesGiveTheirIntervalsAndNames) {
    const struct {
        const char* name;
        bool record;
        ExportRange range;
        std::optional<std::pair<Date, Date>> custom;
        ExportContent content;
        std::string fileName;
    } cases[] = {
        // Nothing recorded: now to a second later, today's key once.
        {"all time, empty", false, ExportRange::all, {}, ExportContent::segments,
         "kelto-activity-2024-05-14"},
        {"all time", true, ExportRange::all, {}, ExportContent::segments,
         "kelto-activity-2024-03-30-to-2024-05-14"},
        {"custom, one day", true, ExportRange::custom,
         std::pair{calendar.date(2024, 3, 31, 15), calendar.date(2024, 3, 31, 9)},
         ExportContent::dailyTotals, "kelto-daily-totals-2024-03-31"},
        {"custom, across a clock change", true, ExportRange::custom,
         std::pair{calendar.date(2024, 3, 30, 15), calendar.date(2024, 3, 31, 9)},
         ExportContent::segments, "kelto-activity-2024-03-30-to-2024-03-31"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.record) addSegment(std::string("seg-") + c.name, "editor", calendar.date(2024, 3, 30, 23), 7200);
        auto model = open();
        model->setRange(c.range);
        model->setContent(c.content);
        if (c.custom) {
            model->setCustomStart(c.custom->first);
            model->setCustomEnd(c.custom->second);
        }
        prepare(*model);
        ASSERT_FALSE(model->state().errorMessage) << *model->state().errorMessage;
        EXPECT_EQ(model->state().fileName, c.fileName);
    }
}

// customInterval takes the midnight starting the earlier date and the midnight after the later
// one. For example, 15:00 to 9:00 on May 14 gives May 14 to May 15.
TEST(ExportSheetModelRules, ACustomRangeEndsAtTheNextCalendarMidnight) {
    const Calendar berlin("Europe/Berlin");
    const struct {
        Date from, to;
        Date start, end;
    } cases[] = {
        {berlin.date(2024, 5, 14, 15), berlin.date(2024, 5, 14, 9), berlin.date(2024, 5, 14),
         berlin.date(2024, 5, 15)},
        // 23 and 25 hours.
        {berlin.date(2024, 3, 31, 1), berlin.date(2024, 3, 31, 22), berlin.date(2024, 3, 31),
         berlin.date(2024, 4, 1)},
        {berlin.date(2024, 10, 1), berlin.date(2024, 10, 27, 23), berlin.date(2024, 10, 1),
         berlin.date(2024, 10, 28)},
        // December into January.
        {berlin.date(2024, 12, 31, 8), berlin.date(2024, 12, 31, 8), berlin.date(2024, 12, 31),
         berlin.date(2025, 1, 1)},
    };
    for (const auto& c : cases) {
        const auto interval = ExportSheetModel::customInterval(c.from, c.to, berlin);
        EXPECT_EQ(interval.start, c.start);
        EXPECT_EQ(interval.end, c.end);
    }
}

// The pickers open at the day's midnight and now. An end past now is pulled back to now, and so is
// a start past now.
TEST_F(ExportSheetModelTest, TheCustomPickersNeverRunBackwardsOrPastNow) {
    auto model = open();
    EXPECT_EQ(model->state().customStart, calendar.date(2024, 5, 14));
    EXPECT_EQ(model->state().customEnd, now);
    model->setCustomEnd(now + 86400 * 3);
    EXPECT_EQ(model->state().customEnd, now);
    model->setCustomStart(now + 86400);
    EXPECT_EQ(model->state().customStart, now);
    // With From at now, an earlier To is raised back to From, which here is now.
    model->setCustomEnd(calendar.date(2024, 5, 1));
    EXPECT_EQ(model->state().customEnd, now) << "To never before From";
    model->setCustomStart(calendar.date(2024, 5, 1));
    model->setCustomEnd(calendar.date(2024, 5, 3));
    EXPECT_EQ(model->state().customStart, calendar.date(2024, 5, 1));
    EXPECT_EQ(model->state().customEnd, calendar.date(2024, 5, 3));
}

// Unknown stored values read as segments and CSV. open(true) starts on the all-time range whatever
// is stored.
TEST_F(ExportSheetModelTest, ChoicesAreKeptAndJunkReadsAsTheDefault) {
    defaults.set("export.content", std::string("everything"));
    defaults.set("export.format", std::string("xml"));
    auto first = open(true);
    EXPECT_EQ(first->state().range, ExportRange::all);
    EXPECT_EQ(first->state().content, ExportContent::segments);
    EXPECT_EQ(first->state().format, ExportFormat::csv);
    EXPECT_EQ(first->state().note, ExportSheetModel::note(ExportContent::segments));

    // Changing content or format writes it to the defaults at once. The next sheet reads both
    // back, but its range returns to the period.
    first->setContent(ExportContent::dailyTotals);
    first->setFormat(ExportFormat::json);
    EXPECT_EQ(first->state().note, "One row per day, project and app, with the seconds tracked.");
    EXPECT_EQ(defaults.stringValue("export.content"), "dailyTotals");
    EXPECT_EQ(defaults.stringValue("export.format"), "json");
    auto second = open();
    EXPECT_EQ(second->state().range, ExportRange::period);
    EXPECT_EQ(second->state().content, ExportContent::dailyTotals);
    EXPECT_EQ(second->state().format, ExportFormat::json);
}

// The pool is held, so the first preparation stays working. The second prepare() is ignored,
// leaving one panel request after release.
TEST_F(ExportSheetModelTest, OnePreparationRunsAtATime) {
    auto model = open();
    pool.hold();
    model->prepare();
    EXPECT_TRUE(model->state().isWorking);
    EXPECT_FALSE(model->state().canExport);
    model->prepare();
    pool.release();
    pool.settle();
    EXPECT_FALSE(model->state().isWorking);
    EXPECT_EQ(model->state().saverRequests, 1);
}

// The busy day's roughly 48 KB export cannot fit in the full temporary folder that TMPDIR points
// at.
TEST_F(ExportSheetModelTest, AFailedPreparationShowsItsReasonAndKeepsTheSheet) {
    addBusyDay();
    const auto tmp = folder.path() / "tmp";
    ConstrainedFolder full(tmp, ConstrainedFolder::Kind::full);
    ASSERT_TRUE(full.works());
    testing::ScopedEnvironment tmpdir("TMPDIR", tmp.string());
    auto model = open();
    prepare(*model);
    ASSERT_TRUE(model->state().errorMessage);
    EXPECT_NE(model->state().errorMessage->find("Could not write the export file"), std::string::npos)
        << *model->state().errorMessage;
    // The panel was asked for while the file was made; the failure then keeps the sheet.
    EXPECT_EQ(model->state().saverRequests, 1);
    EXPECT_TRUE(model->state().canExport);
    EXPECT_TRUE(model->preparedFile().isEmpty());
    // Only the filler may remain. Without a mount there is no filler, and an empty folder passes
    // too.
    for (const auto& entry : std::filesystem::directory_iterator(tmp)) {
        EXPECT_EQ(entry.path().filename(), "filler") << "no half-written export is left behind";
    }
}

// Preparation runs before the constrained folder exists. The file-size limit that stands in when
// mounting fails applies to the whole process, and would otherwise stop the preparation as well.
TEST_F(ExportSheetModelTest, AFailedSaveShowsItsReasonAndLeavesNoPartialFile) {
    addBusyDay();
    for (auto kind : {ConstrainedFolder::Kind::full, ConstrainedFolder::Kind::readOnly}) {
        SCOPED_TRACE(kind == ConstrainedFolder::Kind::full ? "full" : "read-only");
        auto model = open();
        prepare(*model);
        ASSERT_EQ(model->state().saverRequests, 1);
        const auto target = folder.path() / (kind == ConstrainedFolder::Kind::full ? "full" : "ro");
        ConstrainedFolder constrained(target, kind);
        // If this process cannot make such a folder, the failure is recorded and the loop goes on
        // to the other kind.
        if (!constrained.works()) {
            ADD_FAILURE() << "this process can make no such folder";
            continue;
        }
        save(*model, QString::fromStdString((target / "out.csv").string()));
        ASSERT_TRUE(model->state().errorMessage);
        EXPECT_FALSE(model->state().errorMessage->empty());
        EXPECT_FALSE(model->state().isDone);
        EXPECT_TRUE(model->state().canExport);
        // A failed save leaves no out.csv, not even a partial one, and the sheet stays open for
        // another try.
        EXPECT_FALSE(std::filesystem::exists(target / "out.csv"));
        for (const auto& entry : std::filesystem::directory_iterator(target)) {
            EXPECT_EQ(entry.path().filename(), "filler");
        }
    }
}

// Saving onto a link replaces the link with the file, made as any new file in that folder is;
// what the link pointed at, in another folder, stays as it was.
TEST_F(ExportSheetModelTest, SavingOntoALinkReplacesTheLinkNotItsTarget) {
    namespace fs = std::filesystem;
    addSegment("a", "editor", calendar.date(2024, 5, 14, 9), 600);
    auto model = open();
    prepare(*model);
    ASSERT_FALSE(model->state().errorMessage);

    const fs::path elsewhere = folder.path() / "elsewhere";
    const fs::path chosen = folder.path() / "chosen";
    fs::create_directories(elsewhere);
    fs::create_directories(chosen);
    const fs::path target = elsewhere / "precious.csv";
    std::ofstream(target) << "precious";
    // The link's target is read-only at 0440, so any write through the link would have to change
    // it.
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
    fs::create_symlink(target, chosen / "out.csv");

    // A umask of 027 makes a new file 0666 & ~027 = 0640, or owner read and write plus group read:
    // the mode expected below. It is restored right after the save.
    const mode_t previous = ::umask(027);
    save(*model, QString::fromStdString((chosen / "out.csv").string()));
    ::umask(previous);

    ASSERT_FALSE(model->state().errorMessage) << *model->state().errorMessage;
    EXPECT_TRUE(model->state().isDone);
    // The link itself is replaced by a regular file holding the prepared export, while the target
    // keeps its content and its 0440 mode.
    EXPECT_FALSE(fs::is_symlink(chosen / "out.csv"));
    EXPECT_EQ(contents(QString::fromStdString((chosen / "out.csv").string())),
              contents(model->preparedFile()));
    EXPECT_EQ(fs::status(chosen / "out.csv").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(contents(QString::fromStdString(target.string())), QByteArray("precious"));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::group_read);
    // Nothing else is left in the chosen folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(chosen), fs::directory_iterator{}), 1);
}

}  // namespace
}  // namespace kelto
