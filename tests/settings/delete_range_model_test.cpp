#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <chrono>
#include <functional>
#include <future>

#include "platform/fake/fake_system_event_source.h"
#include "settings/delete_range_model.h"
#include "settings_fixture.h"
#include "storage/data_maintenance_job.h"
#include "tracking/recording_writer.h"
#include "tracking/tracking_engine.h"

namespace kelto {
namespace {

using testing::segment;

TEST(DeletionInterval, CoversWholeCalendarDays) {
    const Calendar berlin("Europe/Berlin");
    const struct {
        const char* name;
        QDate from;
        QDate to;
        double hours;
    } cases[] = {
        {"one day", {2024, 3, 12}, {2024, 3, 12}, 24},
        {"clocks go forward", {2024, 3, 31}, {2024, 3, 31}, 23},
        {"clocks go back", {2024, 10, 27}, {2024, 10, 27}, 25},
        {"eight days", {2024, 3, 5}, {2024, 3, 12}, 8 * 24},
        {"backwards", {2024, 3, 12}, {2024, 3, 5}, 0},
    };
    for (const auto& c : cases) {
        const auto interval = deletionInterval(c.from, c.to, berlin);
        EXPECT_EQ(interval.start, berlin.date(c.from.year(), c.from.month(), c.from.day()))
            << c.name;
        EXPECT_EQ(interval.duration(), c.hours * 3600) << c.name;
    }
}

class DeleteRangeTest : public ::testing::Test {
protected:
    testing::SettingsFixture f;
    double at(int day, int hour, int minute = 0, int second = 0) {
        return secondsSince1970(f.calendar.date(2024, 3, day, hour, minute, second));
    }
};

// A segment belongs to the days it started on: one that started a minute before the range
// stays even though it runs into it; one that started in its last second goes.
TEST_F(DeleteRangeTest, ErasesTheSegmentsThatStartedInTheDaysOnAClockChange) {
    f.now = f.calendar.date(2024, 4, 2, 10);
    f.save({segment("before", "a", at(30, 23, 59), 1800), segment("first", "a", at(31, 0), 60),
            segment("last", "a", at(31, 23, 59, 59), 600), segment("after", "a", at(32, 0), 60)});
    DeleteRangeModel model(*f.database, nullptr, f.services().environment);
    EXPECT_EQ(model.state().to, QDate(2024, 4, 2));
    EXPECT_EQ(model.state().from, QDate(2024, 3, 26));
    model.setFrom({2024, 3, 31});
    model.setTo({2024, 3, 31});
    EXPECT_EQ(model.confirmationMessage(), "Mar 31, 2024 to Mar 31, 2024");

    QSignalSpy finished(&model, &DeleteRangeModel::finished);
    model.deleteRange();
    EXPECT_TRUE(model.state().deleting);
    f.pool.settle();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toString(), "Deleted 2 segments.");
    EXPECT_EQ(f.segmentIDs(), (std::vector<std::string>{"before", "after"}));
}

// The days are counted off the GUI thread before the confirmation, which says how much goes;
// the deletion then shows how far it has come.
TEST_F(DeleteRangeTest, TheConfirmationSaysHowMuchGoesAndTheDeletionHowFar) {
    f.now = f.calendar.date(2024, 4, 2, 10);
    f.save({segment("before", "a", at(30, 23, 59), 1800), segment("first", "a", at(31, 0), 3600),
            segment("last", "a", at(31, 23), 1800), segment("after", "a", at(32, 0), 60)});
    DeleteRangeModel model(*f.database, nullptr, f.services().environment);
    QSignalSpy ready(&model, &DeleteRangeModel::confirmationReady);
    const struct {
        QDate day;
        std::optional<DeleteRangeModel::Amount> amount;
        const char* message;
    } cases[] = {
        {{2024, 3, 31},
         DeleteRangeModel::Amount{2, 5400},
         "Mar 31, 2024 to Mar 31, 2024\n\n2 recorded segments, 1h 30m of activity, are "
         "erased."},
        {{2024, 3, 29},
         DeleteRangeModel::Amount{0, 0},
         "Mar 29, 2024 to Mar 29, 2024\n\nNothing was recorded on these days."},
    };
    for (const auto& c : cases) {
        model.setFrom(c.day);
        model.setTo(c.day);
        const int readyBefore = ready.count();
        model.prepareDeletion();
        EXPECT_TRUE(model.state().counting);
        f.pool.settle();
        ASSERT_EQ(ready.count(), readyBefore + 1);
        EXPECT_FALSE(model.state().counting);
        EXPECT_EQ(model.state().amount, c.amount);
        EXPECT_EQ(model.confirmationMessage(), c.message);
    }

    model.setTo({2024, 3, 31});
    model.setFrom({2024, 3, 31});
    model.prepareDeletion();
    f.pool.settle();
    QSignalSpy finished(&model, &DeleteRangeModel::finished);
    f.pool.hold();
    model.deleteRange();
    // As the deletion's first step leaves its record.
    const auto key = ErasureJobs::keyOf(ErasureJob::Kind::range);
    auto storeRecord = [&](std::optional<ErasureJob> job) {
        f.database->writer().write([&](db::Connection& c) { ErasureJobs::store(job, key, c); });
    };
    storeRecord(ErasureJob{.kind = ErasureJob::Kind::range,
                           .from = at(31, 0),
                           .to = at(32, 0),
                           .position = at(31, 0) + 1,
                           .removed = 1});
    model.readProgress();
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.state().removed == 1; }));
    EXPECT_TRUE(model.state().deleting);
    storeRecord(std::nullopt);
    f.pool.release();
    f.pool.settle();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(f.segmentIDs(), (std::vector<std::string>{"before", "after"}));
}

// The days mean the zone of the moment the user confirms.
TEST_F(DeleteRangeTest, TheDaysAreTakenInTheZoneOfTheConfirmation) {
    f.now = f.calendar.date(2024, 4, 2, 10);
    // 04:00 on the 31st in Berlin is still the 30th in New York.
    f.save({segment("early", "a", at(31, 4), 60)});
    DeleteRangeModel model(*f.database, nullptr, f.services().environment);
    model.setTo({2024, 3, 31});
    model.setFrom({2024, 3, 31});
    f.calendar = Calendar("America/New_York");
    QSignalSpy finished(&model, &DeleteRangeModel::finished);
    model.deleteRange();
    f.pool.settle();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toString(), "Deleted 0 segments.");
    EXPECT_EQ(f.segmentIDs(), std::vector<std::string>{"early"});
}

TEST_F(DeleteRangeTest, KeepsFromBeforeToAndToNotAfterToday) {
    DeleteRangeModel model(*f.database, nullptr, f.services().environment);
    model.setTo({2030, 1, 1});
    EXPECT_EQ(model.state().to, QDate(2025, 12, 10));
    model.setFrom({2025, 12, 20});
    EXPECT_EQ(model.state().from, QDate(2025, 12, 10));
    model.setTo({2025, 12, 1});
    EXPECT_EQ(model.state().to, QDate(2025, 12, 10));
}

TEST_F(DeleteRangeTest, AFailureStaysInTheSheetAndALaterSuccessCloses) {
    f.save({segment("today", "a", secondsSince1970(f.now) - 60, 30)});
    f.database->writer().write([](db::Connection& c) {
        c.exec(
            "CREATE TRIGGER refuse BEFORE DELETE ON activity_segment "
            "BEGIN SELECT RAISE(ABORT, 'the disk said no'); END");
    });
    DeleteRangeModel model(*f.database, nullptr, f.services().environment);
    QSignalSpy finished(&model, &DeleteRangeModel::finished);
    model.deleteRange();
    f.pool.settle();
    EXPECT_EQ(finished.count(), 0);
    ASSERT_TRUE(model.state().errorMessage);
    EXPECT_NE(model.state().errorMessage->find("the disk said no"), std::string::npos);
    EXPECT_FALSE(model.state().deleting);
    EXPECT_EQ(f.segmentIDs(), std::vector<std::string>{"today"});

    f.database->writer().write([](db::Connection& c) { c.exec("DROP TRIGGER refuse"); });
    model.deleteRange();
    f.pool.settle();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toString(), "Deleted 1 segment.");
}

// The scope is fixed when the user confirms: what the recorder held then never gets a row
// that stays, and what it records after is never taken, whether it saves before the erasure's
// first write (the pool busy, another program's lock) or after the erasure.
TEST_F(DeleteRangeTest, TheScopeIsWhatWasStoredAndHeldWhenTheUserConfirmed) {
    const double now = secondsSince1970(f.now);
    for (const bool savedFirst : {true, false}) {
        SCOPED_TRACE(savedFirst ? "saved before the erasure begins" : "saved after it ended");
        f.database->writer().write([](db::Connection& c) { c.exec("DELETE FROM activity_segment"); });
        f.save({segment("stored", "a", now - 3600, 60)});
        RecordingWriter writer(*f.database, [](const RecordingWriter::Report&) {}, {});
        // The recorder's thread is busy until `saving` is set.
        std::promise<void> saving;
        writer.run([go = saving.get_future().share()] { go.wait(); });
        writer.record({segment("held", "a", now - 1800, 60)}, {}, f.now);

        QObject pane;
        QStringList reports;
        DeleteRangeModel model(*f.database, nullptr, f.services().environment);
        model.reportTo(&pane, [&](const QString& text, bool) { reports << text; });
        f.pool.hold();
        model.deleteRange();
        // Recorded after the ask, whatever the clock says.
        writer.record({segment("new", "a", now - 2400, 60)}, {}, f.now);
        if (savedFirst) {
            saving.set_value();
            ASSERT_TRUE(writer.waitUntilIdle(std::chrono::seconds(30)));
        }
        f.pool.release();
        f.pool.settle();
        if (!savedFirst) {
            saving.set_value();
            ASSERT_TRUE(writer.waitUntilIdle(std::chrono::seconds(30)));
        }
        EXPECT_EQ(reports, QStringList{"Deleted 1 segment."});
        EXPECT_EQ(f.segmentIDs(), std::vector<std::string>{"new"});
    }
}

// Closed while its deletion runs (Escape, the window's close button), the sheet's deletion
// still tells the engine: the deleted open segment is forgotten, one begun after the user asked
// is kept, and the outcome reaches the pane.
TEST_F(DeleteRangeTest, ClosedWhileDeletingTheEngineIsStillToldAndTheOutcomeKept) {
    QThreadPool fetches;
    platform::FakeSystemEventSource system;
    Date clock = f.now - 60.0;
    TrackingEngine::Configuration configuration;
    configuration.segments.calendar = f.calendar;
    TrackingEngine engine(
        *f.database, configuration,
        ContextProviderRegistry{{}, std::make_shared<platform::FakeAccessibility>()},
        {.workspace = f.workspace,
         .systemEvents = system,
         .idleSeconds = [] { return 0.0; },
         .ownAppID = std::nullopt,
         .now = [&] { return clock; },
         .calendar = [&] { return f.calendar; },
         .fetchPool = &fetches});
    // Runs the engine's passes to their end: their fetches, the passes they ask for after, and
    // the recorder's saves on its own thread.
    auto settleEngine = [&] {
        for (int round = 0; round < 5; ++round) {
            QCoreApplication::processEvents();
            fetches.waitForDone();
        }
        ASSERT_TRUE(engine.waitUntilSaved(std::chrono::seconds(30)));
        QCoreApplication::processEvents();
    };
    auto passAt = [&](Date t, const char* app) {
        clock = t;
        f.workspace.setFrontmost(platform::RunningApplication{7, app, app});
        engine.refresh();
        settleEngine();
    };
    f.save({segment("earlier", "a", secondsSince1970(f.now) - 3600, 60)});
    passAt(f.now - 60.0, "org.editor");
    passAt(f.now - 50.0, "org.editor");  // saved, still open
    ASSERT_TRUE(engine.current());

    QObject pane;
    QStringList reports;
    auto closedWhileDeleting = [&](const std::function<void()>& meanwhile) {
        auto model =
            std::make_unique<DeleteRangeModel>(*f.database, &engine, f.services().environment);
        model->reportTo(&pane, [&](const QString& text, bool failed) {
            reports << text + (failed ? " (failed)" : "");
        });
        f.pool.hold();
        model->deleteRange();
        meanwhile();
        model.reset();
        f.pool.release();
        f.pool.settle();
        // Having forgotten, the engine looks again at what is in front.
        settleEngine();
    };

    // The editor, still in front when the deletion ends, begins anew then.
    const std::string erased = engine.current()->segmentID;
    closedWhileDeleting([&] { clock = f.now + 10.0; });
    EXPECT_EQ(reports, QStringList{"Deleted 2 segments."});
    ASSERT_TRUE(engine.current());
    EXPECT_NE(engine.current()->segmentID, erased);
    EXPECT_EQ(engine.current()->startedAt, f.now + 10.0);
    EXPECT_TRUE(f.segmentIDs().empty());

    // What begins after the user asked is new activity, however long the deletion takes.
    closedWhileDeleting([&] { passAt(f.now + 30.0, "org.browser"); });
    EXPECT_EQ(reports, (QStringList{"Deleted 2 segments.", "Deleted 0 segments."}));
    ASSERT_TRUE(engine.current());
    EXPECT_EQ(engine.current()->appID, "org.browser");
    EXPECT_EQ(engine.current()->startedAt, f.now + 30.0);
}

}  // namespace
}  // namespace kelto
