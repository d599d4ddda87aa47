/*
 * Tests PrivacySettingsModel over a SettingsFixture. They cover how a chosen retention period is
 * questioned, stored or applied, and how deleting everything reports its outcome. They also cover
 * how the query-stripping box reads its stored value and how revealing the database picks between
 * the file and its folder. Most tests build a model from f.services(), call one action, then
 * settle the fixture's pool so the model's queued work has finished before state() is read. Stored
 * values are checked in the fixture's defaults, and maintenancePasses counts calls of the
 * runMaintenance hook.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>

#include "platform/fake/fake_system_info.h"
#include "settings/privacy_settings_model.h"
#include "settings_fixture.h"
#include "storage/maintenance_scheduler.h"
#include "tracking/tracking_preferences.h"

namespace kelto {
namespace {

using testing::segment;
// The scheduler's own key, so the tests read and write the value that maintenance uses.
constexpr std::string_view kRetention = MaintenanceScheduler::kRetentionDaysKey;

class PrivacySettingsTest : public ::testing::Test {
protected:
    // Saves three segments counted back from the fixture's fixed clock: 400 days old, 100 days old
    // and one hour old. A 90-day choice would reach past two of them and a 365-day choice past
    // one; 86400 is one day in seconds.
    void SetUp() override {
        const double now = secondsSince1970(f.now);
        f.save({segment("400 days", "a", now - 400 * 86400.0, 60),
                segment("100 days", "a", now - 100 * 86400.0, 60),
                segment("today", "a", now - 3600, 60)});
    }
    testing::SettingsFixture f;
};

// A shorter period is stored only once the user has agreed to what it removes: every
// maintenance pass applies the stored value.
TEST_F(PrivacySettingsTest, AShorterRetentionIsWrittenOnlyAfterTheUserConfirms) {
    f.defaults.set(kRetention, std::int64_t{730});
    PrivacySettingsModel model(f.services());
    model.chooseRetention(90);
    EXPECT_EQ(model.state().pendingRetention, 90);
    // Settling lets the model finish its work on the choice; only then is the question set, and
    // the stored value is still 730.
    f.pool.settle();
    // The 2 matches the two saved segments older than 90 days.
    ASSERT_EQ(model.state().question, (PrivacySettingsModel::RetentionQuestion{90, 2}));
    EXPECT_EQ(f.defaults.integerValue(kRetention), 730);

    // Cancelling clears the question and keeps both the shown and the stored period, with no
    // maintenance pass and all three segments still there.
    model.cancelRetention();
    EXPECT_EQ(model.state().question, std::nullopt);
    EXPECT_EQ(model.state().retentionDays, 730);
    EXPECT_EQ(f.defaults.integerValue(kRetention), 730);
    EXPECT_EQ(f.maintenancePasses, 0);
    EXPECT_EQ(f.segmentIDs().size(), 3u);

    model.chooseRetention(90);
    f.pool.settle();
    // Confirming stores 90 and runs exactly one maintenance pass.
    model.confirmRetention();
    EXPECT_EQ(f.defaults.integerValue(kRetention), 90);
    EXPECT_EQ(model.state().retentionDays, 90);
    EXPECT_EQ(f.maintenancePasses, 1);
}

TEST_F(PrivacySettingsTest, WhatRemovesNothingIsStoredAtOnceAndApplied) {
    // Each case stores a value or removes it, chooses a period and says whether a question is
    // expected. A choice that keeps at least as much as the stored value is stored and applied at
    // once. A missing, negative or text value reads as forever, so a finite choice against it
    // asks.
    const struct {
        const char* name;
        std::optional<platform::DefaultsValue> stored;
        std::int64_t chosen;
        bool asks;
    } cases[] = {
        {"longer", std::int64_t{90}, 365, false},
        {"forever", std::int64_t{90}, 0, false},
        {"nothing that old", std::int64_t{730}, 730, false},
        {"a value no choice has", std::int64_t{30}, 90, false},
        {"shorter than forever", std::nullopt, 90, true},
        {"negative reads as forever", std::int64_t{-5}, 365, true},
        {"text reads as forever", std::string("abc"), 365, true},
    };
    for (const auto& c : cases) {
        // The fixture and its counter are shared by every case, so the count is reset each time.
        f.maintenancePasses = 0;
        if (c.stored) {
            f.defaults.set(kRetention, *c.stored);
        } else {
            f.defaults.remove(kRetention);
        }
        PrivacySettingsModel model(f.services());
        model.chooseRetention(c.chosen);
        f.pool.settle();
        EXPECT_EQ(model.state().question.has_value(), c.asks) << c.name;
        // An open question means nothing is applied yet; otherwise exactly one pass runs.
        EXPECT_EQ(f.maintenancePasses, c.asks ? 0 : 1) << c.name;
        if (!c.asks) {
            EXPECT_EQ(f.defaults.integerValue(kRetention), c.chosen) << c.name;
        }
    }
}

TEST_F(PrivacySettingsTest, OnlyTheLastOfQuickChoicesIsAskedAbout) {
    f.defaults.set(kRetention, std::int64_t{730});
    PrivacySettingsModel model(f.services());
    // Holding the pool keeps both choices' queued work from running until release. The question is
    // therefore for the later 365 only, and its 1 matches the single 400-day segment.
    f.pool.hold();
    model.chooseRetention(90);
    model.chooseRetention(365);
    f.pool.release();
    f.pool.settle();
    EXPECT_EQ(model.state().question, (PrivacySettingsModel::RetentionQuestion{365, 1}));
    model.confirmRetention();
    EXPECT_EQ(f.maintenancePasses, 1);
    EXPECT_EQ(f.defaults.integerValue(kRetention), 365);
}

// With withDatabase false, services() passes no database and an empty maintenance hook, so the
// choice is stored at once with no question, no pass and no settling.
TEST_F(PrivacySettingsTest, WithoutADatabaseARetentionIsOnlyStored) {
    f.withDatabase = false;
    PrivacySettingsModel model(f.services());
    EXPECT_FALSE(model.state().hasDatabase);
    model.chooseRetention(90);
    EXPECT_EQ(f.defaults.integerValue(kRetention), 90);
    EXPECT_EQ(f.maintenancePasses, 0);
}

TEST_F(PrivacySettingsTest, DeletingEverythingReportsTheCountOrTheFailureAsOne) {
    PrivacySettingsModel model(f.services());
    // All three segments from SetUp go, and the result text carries the count.
    model.deleteAll();
    f.pool.settle();
    EXPECT_EQ(model.state().result, (PrivacySettingsModel::Result{"Deleted 3 segments.", false}));
    EXPECT_TRUE(f.segmentIDs().empty());

    f.save({segment("again", "a", secondsSince1970(f.now) - 60, 30)});
    // The trigger aborts every DELETE on activity_segment with its own message. The second
    // deleteAll must therefore fail, flag its result as failed and carry the database's message in
    // its text.
    f.database->writer().write([](db::Connection& c) {
        c.exec(
            "CREATE TRIGGER refuse BEFORE DELETE ON activity_segment "
            "BEGIN SELECT RAISE(ABORT, 'the disk said no'); END");
    });
    model.deleteAll();
    f.pool.settle();
    ASSERT_TRUE(model.state().result);
    EXPECT_TRUE(model.state().result->failed);
    EXPECT_TRUE(model.state().result->text.contains("the disk said no"));
}

// The box shows what the recorder does with the stored value: absent is on, and a value that
// does not read as true (damaged text included) is off for both.
TEST_F(PrivacySettingsTest, QueryStrippingReadsAsTheRecorderReadsIt) {
    using platform::DefaultsValue;
    // Each case stores a value of a different type, or none; shown is what the box must display.
    const struct {
        std::optional<DefaultsValue> stored;
        bool shown;
    } cases[] = {
        {std::nullopt, true},
        {true, true},
        {false, false},
        {std::string("yes"), true},
        {std::string("abc"), false},
        {std::string(""), false},
        {std::int64_t{0}, false},
        {2.5, true},
    };
    for (const auto& c : cases) {
        // Removed first so that a case with nothing stored does not see the previous case's value.
        f.defaults.remove(TrackingPreferences::stripURLQueriesKey);
        if (c.stored) f.defaults.set(TrackingPreferences::stripURLQueriesKey, *c.stored);
        PrivacySettingsModel model(f.services());
        // The case's index in the table labels any failure.
        EXPECT_EQ(model.state().stripQueries, c.shown) << (&c - cases);
        // The model must agree with TrackingPreferences reading the same defaults.
        EXPECT_EQ(model.state().stripQueries,
                  TrackingPreferences::contextOptions(f.defaults).stripURLQueries)
            << (&c - cases);
    }
}

// "Show in File Manager" reveals the file where something shows folders, else names the
// database's folder.
TEST(PrivacySettings, RevealingNamesTheFolderWhereNothingShowsFolders) {
    // A file-backed database in a temporary folder gives the path a real parent folder to report.
    QTemporaryDir folder;
    const std::filesystem::path file = (folder.path() + "/kelto.sqlite").toStdString();
    for (bool folderViewer : {true, false}) {
        SCOPED_TRACE(folderViewer);
        // A fresh fixture on each pass, with its database replaced by one opened on the file.
        testing::SettingsFixture f;
        f.database = std::make_unique<AppDatabase>(db::Pool::open(file, AppDatabase::configuration()),
                                                   file, "Test", platform::FakeSystemInfo());
        f.workspace.folderViewer = folderViewer;
        PrivacySettingsModel model(f.services());
        model.revealDatabase();
        f.pool.settle();
        if (folderViewer) {
            // With a folder viewer, the file itself is revealed and no folder is reported.
            EXPECT_EQ(f.workspace.revealedFiles, std::vector<std::string>{file.string()});
            EXPECT_EQ(model.state().unopenedFolder, std::nullopt);
        } else {
            EXPECT_TRUE(f.workspace.revealedFiles.empty());
            // Without one, nothing is revealed and the state carries the database's folder for the
            // view to name.
            EXPECT_EQ(model.state().unopenedFolder, folder.path().toStdString());
        }
    }
}

TEST(RetentionTitle, NamesTheChoices) {
    // 0 is the forever choice, and whole years are named in years rather than days.
    EXPECT_EQ(retentionTitle(0), "Forever");
    EXPECT_EQ(retentionTitle(90), "90 days");
    EXPECT_EQ(retentionTitle(365), "1 year");
    EXPECT_EQ(retentionTitle(730), "2 years");
}

}  // namespace
}  // namespace kelto
