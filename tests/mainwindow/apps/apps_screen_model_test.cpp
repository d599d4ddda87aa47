/*
 * Tests the apps screen model in two layers. The first layer covers its pure rules: filtering by
 * name and keeping the selection, on plain lists. The second uses a fixture on the shared screen
 * database to check how rows, shares, sparklines, deletion, project assignment, write failures and
 * project choices follow from stored segments. The fixture builds a model for a period, and
 * settle() runs the pool's pending writes and waits until the model's data equals a fresh read of
 * the database. Assertions after settle() therefore see exactly what is stored.
 */
#include "mainwindow/apps/apps_screen_model.h"

#include <QTest>

#include <gtest/gtest.h>

#include "mainwindow/screen_database.h"

namespace kelto {
namespace {

// Builds an AppUsage from id, name and seconds in that field order, moving the strings in.
AppUsage usage(std::string id, std::string name, double seconds) {
    return {std::move(id), std::move(name), seconds};
}

// Reduces a filter result to its app ids in order, so a case can compare against a plain list and
// also check that the order is kept.
std::vector<std::string> ids(const std::vector<AppUsage>& apps) {
    std::vector<std::string> out;
    for (const auto& a : apps) out.push_back(a.appID);
    return out;
}

// The expected lists keep the input order (50, 40, 30, 20 and 10 seconds) rather than re-sorting.
// "MAIL" finds "Mail" regardless of case. "r&d" and "<b>" find the names holding those characters
// as plain text. "mail" with "cafe" selected lists the match and then the selected app, still in
// input order.
TEST(AppsScreenModelRules, TheFilterMatchesNamesAndAlwaysKeepsTheSelectedApp) {
    const std::vector<AppUsage> apps = {usage("org.mail", "Mail", 50), usage("rd", "R&D", 40),
                                        usage("tag", "<b>x</b>", 30), usage("code", "Code Editor", 20),
                                        usage("cafe", "Caf\u00e9", 10)};
    // Each case gives the search text, the selected app if any, and the ids expected to stay
    // listed.
    const struct {
        std::string search;
        std::optional<std::string> selected;
        std::vector<std::string> listed;
    } cases[] = {
        {"", std::nullopt, {"org.mail", "rd", "tag", "code", "cafe"}},
        {"MAIL", std::nullopt, {"org.mail"}},
        {"r&d", std::nullopt, {"rd"}},
        {"<b>", std::nullopt, {"tag"}},
        // Composed and decomposed letters are one.
        {"cafe\u0301", std::nullopt, {"cafe"}},
        // Bundle identifiers are not searched.
        {"org.", std::nullopt, {}},
        // Spaces are a text like any other.
        {"   ", std::nullopt, {}},
        {"   ", "code", {"code"}},
        {"mail", "cafe", {"org.mail", "cafe"}},
    };
    for (const auto& c : cases) {
        // Labels a failing expectation with its search text, since all cases share one loop.
        SCOPED_TRACE(c.search);
        EXPECT_EQ(ids(AppsScreenModel::filtered(apps, c.search, c.selected)), c.listed);
    }
}

// keptSelection returns the current id while that app is in the list, otherwise the first app's
// id, and nullopt only when the list is empty.
TEST(AppsScreenModelRules, TheSelectionStaysWhileTheAppIsListedElseTheFirstApp) {
    const std::vector<AppUsage> apps = {usage("a", "A", 50), usage("b", "B", 40)};
    EXPECT_EQ(AppsScreenModel::keptSelection(apps, "b"), "b");
    EXPECT_EQ(AppsScreenModel::keptSelection(apps, "gone"), "a");
    EXPECT_EQ(AppsScreenModel::keptSelection(apps, std::nullopt), "a");
    EXPECT_EQ(AppsScreenModel::keptSelection({}, "a"), std::nullopt);
}

// Model fixture: it owns the model so that helpers can compare the model's state with the
// database.
class AppsScreenModelTest : public testing::ScreenDatabase {
protected:
    // Replaces any earlier model, so a reference returned by a previous start() must not be used
    // after this one. It sets the period before settling so the first comparison already uses the
    // requested selection.
    AppsScreenModel& start(PeriodSelection selection) {
        model = std::make_unique<AppsScreenModel>(*database, environment());
        model->setSelection(selection);
        settle();
        return *model;
    }

    // Reads what the model would load for its current selection, using the model's own static read
    // on a pool connection; settle() compares the model's state against this.
    AppsScreenModel::Data stored() {
        const auto& s = model->state().selection;
        return database->pool().read([&](db::Connection& c) {
            return AppsScreenModel::read(c, &database->pool(), s, calendar);
        });
    }

    // Lets the writes finish and waits until the model shows what is stored.
    void settle() {
        // The pool's writes must finish first, or the comparison could match data read before a
        // pending write. The wait allows up to 10 s for the model's own reload to arrive.
        pool.settle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->state().data == stored(); }, 10000));
    }

    // value_or(nullopt) maps both a missing row and a NULL column to nullopt, so callers cannot
    // tell an unknown id from an unassigned segment.
    std::optional<std::string> manualProject(const std::string& id) {
        return database->pool().read([&](db::Connection& c) {
            return db::fetchOne<std::optional<std::string>>(
                       c, "SELECT manual_project_id FROM activity_segment WHERE id = ?", id)
                .value_or(std::nullopt);
        });
    }

    std::unique_ptr<AppsScreenModel> model;
};

// Mail has 3 h and code 1 h, 4 h in all, so mail's share is 3/4 = 0.75, shown as "75%". After the
// filter hides mail, code's share is still 1/4 = 0.25 and the total is still 14400 s: shares are
// taken over every app, not only the listed rows.
TEST_F(AppsScreenModelTest, SharesCountEveryAppWhileTheListIsFiltered) {
    addSegment("m1", "mail", calendar.date(2024, 5, 13, 9), 3 * 3600);
    addSegment("c1", "code", calendar.date(2024, 5, 14, 9), 3600);
    // Both segments, Monday the 13th and Tuesday the 14th, fall in the week containing now.
    auto& m = start({Period::week, now});
    ASSERT_EQ(m.state().rows.size(), 2u);
    EXPECT_EQ(m.state().rows[0].app.appID, "mail");
    EXPECT_DOUBLE_EQ(m.state().rows[0].share, 0.75);
    EXPECT_EQ(m.state().rows[0].shareText(), "75%");
    // With nothing selected yet, the first (largest) row is selected.
    EXPECT_EQ(m.state().selectedAppID, "mail");
    // One bar per day of the week, the rollups' seconds on their days.
    ASSERT_EQ(m.state().rows[0].trend.size(), 7u);
    EXPECT_EQ(m.state().rows[0].unit, CalendarUnit::day);

    // Selecting code before searching keeps code listed although "zzz" matches no name.
    m.select("code");
    m.setSearch("zzz");
    ASSERT_EQ(m.state().rows.size(), 1u);
    EXPECT_EQ(m.state().rows[0].app.appID, "code");
    EXPECT_DOUBLE_EQ(m.state().rows[0].share, 0.25);
    EXPECT_EQ(m.state().selectedApp->appID, "code");
    EXPECT_DOUBLE_EQ(m.state().totalSeconds, 4 * 3600);
}

// A day gets 24 hourly buckets indexed by hour. Mail's 9:30 segment of 1800 s lands in bucket 9
// and its 11:00 segment of 600 s in bucket 11. Mail ranks first with 2400 s against code's 60 s,
// whose minute lands in code's own bucket 9.
TEST_F(AppsScreenModelTest, ADayHasHourlySparklinesFromTheDaysSegments) {
    addSegment("m1", "mail", calendar.date(2024, 5, 14, 9, 30), 1800);
    addSegment("m2", "mail", calendar.date(2024, 5, 14, 11), 600);
    addSegment("c1", "code", calendar.date(2024, 5, 14, 9), 60);
    auto& m = start({Period::day, now});
    const auto& mail = m.state().rows[0];
    ASSERT_EQ(mail.app.appID, "mail");
    ASSERT_EQ(mail.trend.size(), 24u);
    EXPECT_EQ(mail.unit, CalendarUnit::hour);
    EXPECT_DOUBLE_EQ(mail.trend[9].seconds, 1800);
    EXPECT_DOUBLE_EQ(mail.trend[11].seconds, 600);
    EXPECT_DOUBLE_EQ(m.state().rows[1].trend[9].seconds, 60);
}

TEST_F(AppsScreenModelTest, DeletingTheSelectedAppSelectsTheNextAndThenNone) {
    addSegment("m1", "mail", calendar.date(2024, 5, 14, 9), 3600);
    addSegment("c1", "code", calendar.date(2024, 5, 14, 11), 600);
    auto& m = start({Period::day, now});
    // Clearing the selection first shows that deletion picks the first remaining app even when
    // nothing was selected.
    m.select(std::nullopt);
    EXPECT_FALSE(m.state().selectedApp);

    // requestDelete only stages the app; confirmDelete clears the staged app at once, before the
    // write has settled.
    m.requestDelete(m.state().rows[0].app);
    EXPECT_EQ(m.state().appToDelete->appID, "mail");
    m.confirmDelete();
    EXPECT_FALSE(m.state().appToDelete);
    settle();
    EXPECT_EQ(m.state().selectedAppID, "code") << "the first app is selected again";

    m.requestDelete(m.state().rows[0].app);
    m.confirmDelete();
    settle();
    // Once the last app is gone the list is empty and nothing is selected, yet the data still
    // counts as loaded rather than pending.
    EXPECT_TRUE(m.state().rows.empty());
    EXPECT_EQ(m.state().selectedAppID, std::nullopt);
    EXPECT_TRUE(m.state().data.isLoaded);
}

// Another device stored code's segment under an id that is a blob with the same bytes as a text
// id of mail's: deleting code's activity takes code's row and leaves mail's.
TEST_F(AppsScreenModelTest, DeletingAnAppsActivityTakesItsRowsNotOthersWithTheSameIdText) {
    addSegment("twin", "mail", calendar.date(2024, 5, 14, 9), 3600);
    addSegment("theirs", "code", calendar.date(2024, 5, 14, 11), 600);
    // SQLite treats a blob and a text as different values, so after this update the two rows have
    // ids that print the same but do not compare equal.
    database->writer().write([](db::Connection& c) {
        c.exec("UPDATE activity_segment SET id = CAST('twin' AS BLOB) WHERE id = 'theirs'");
    });
    auto& m = start({Period::day, now});
    ASSERT_EQ(m.state().rows.size(), 2u);
    ASSERT_EQ(m.state().rows[1].app.appID, "code");
    m.requestDelete(m.state().rows[1].app);
    m.confirmDelete();
    settle();
    EXPECT_FALSE(m.state().errorMessage);
    ASSERT_EQ(m.state().rows.size(), 1u);
    EXPECT_EQ(m.state().rows[0].app.appID, "mail");
    const auto left = database->pool().read([](db::Connection& c) {
        return db::fetchAll<std::string>(
            c, "SELECT typeof(id) || ' ' || app_id || ' ' || deleted FROM activity_segment "
               "ORDER BY started_at");
    });
    // Rows are ordered by start: mail's 9:00 text row is untouched, and code's 11:00 blob row
    // stays in the table with deleted set to 1.
    EXPECT_EQ(left, (std::vector<std::string>{"text mail 0", "blob code 1"}));
}

// "edge" starts 23:30 on the 13th and runs an hour, ending 00:30 on the 14th. It overlaps the day,
// so it is assigned whole along with "in". "before" on the 12th and the other app's segment keep
// no project, and assigning nullopt clears both again.
TEST_F(AppsScreenModelTest, AssigningTakesSegmentsOverlappingThePeriodWhole) {
    addProject("p1", "Client");
    // Starts the evening before the day (a time-zone change can leave one like this).
    addSegment("edge", "mail", calendar.date(2024, 5, 13, 23, 30), 3600);
    addSegment("in", "mail", calendar.date(2024, 5, 14, 9), 600);
    addSegment("other", "code", calendar.date(2024, 5, 14, 9), 600);
    addSegment("before", "mail", calendar.date(2024, 5, 12, 9), 600);
    auto& m = start({Period::day, now});
    // Looks mail's row up by id rather than by index, since the ordering by time is not under test
    // here.
    const AppUsage mail = std::find_if(m.state().rows.begin(), m.state().rows.end(), [](const auto& r) {
                              return r.app.appID == "mail";
                          })->app;
    m.assign(mail, "p1");
    settle();
    EXPECT_EQ(manualProject("edge"), "p1");
    EXPECT_EQ(manualProject("in"), "p1");
    EXPECT_EQ(manualProject("other"), std::nullopt);
    EXPECT_EQ(manualProject("before"), std::nullopt);

    m.assign(mail, std::nullopt);
    settle();
    EXPECT_EQ(manualProject("edge"), std::nullopt);
    EXPECT_EQ(manualProject("in"), std::nullopt);
}

TEST_F(AppsScreenModelTest, AFailedWriteShowsTheErrorAndChangesNothing) {
    addSegment("m1", "mail", calendar.date(2024, 5, 14, 9), 3600);
    addProject("p1", "Client");
    auto& m = start({Period::day, now});
    const auto before = m.state().data;
    // From here on, every write to activity segments fails, so each action below must surface its
    // error.
    failActivityWrites();
    for (bool remove : {false, true}) {
        SCOPED_TRACE(remove ? "delete" : "assign");
        if (remove) {
            m.requestDelete(m.state().rows[0].app);
            m.confirmDelete();
        } else {
            m.assign(m.state().rows[0].app, "p1");
        }
        // Only the pool is settled here, so the failing write has run before the error is checked.
        pool.settle();
        ASSERT_TRUE(m.state().errorMessage);
        // The message carries SQLite's own error text.
        EXPECT_NE(m.state().errorMessage->find("disk I/O error"), std::string::npos);
        m.dismissError();
        EXPECT_FALSE(m.state().errorMessage);
    }
    // A full settle at the end confirms that neither failed write reached the store: the data
    // equals the snapshot and no project is set.
    settle();
    EXPECT_EQ(m.state().data, before);
    EXPECT_EQ(manualProject("m1"), std::nullopt);
}

// The project added with true is left out. Alpha comes before Beta although it was added later. A
// child follows its parent at depth 1, and top-level projects sit at depth 0.
TEST_F(AppsScreenModelTest, ProjectChoicesLeaveOutArchivedProjectsInTreeOrder) {
    addProject("b", "Beta", false, std::nullopt, 2);
    addProject("a", "Alpha", false, std::nullopt, 1);
    addProject("a1", "Alpha child", false, "a");
    addProject("old", "Old", true);
    addSegment("m1", "mail", calendar.date(2024, 5, 14, 9), 60);
    auto& m = start({Period::day, now});
    std::vector<std::pair<std::string, int>> choices;
    for (const auto& c : m.state().projectChoices) choices.emplace_back(c.project.id, c.depth);
    EXPECT_EQ(choices, (std::vector<std::pair<std::string, int>>{{"a", 0}, {"a1", 1}, {"b", 0}}));
}

// Inserts directly in one write: an app and 20000 segments 4 s apart, each 3 s long, so they never
// overlap. The last starts 79996 s after midnight, still within the day. Deleting them all must
// succeed and empty the list.
TEST_F(AppsScreenModelTest, TwentyThousandSegmentsOfOneAppAreDeletedInOneGo) {
    database->writer().write([&](db::Connection& c) {
        TrackedApp a;
        a.id = "busy";
        a.name = "Busy";
        a.deviceID = database->localDevice().id;
        a.updatedHLC = "0";
        db::insert(c, a);
        const Date day = calendar.date(2024, 5, 14);
        for (int i = 0; i < 20000; ++i) {
            ActivitySegment s;
            s.id = "s" + std::to_string(i);
            s.appID = "busy";
            s.startedAt = day + i * 4.0;
            s.endedAt = s.startedAt + 3;
            // Every segment takes the offset of the day's midnight; the test does not depend on
            // segments crossing a clock change.
            s.tzOffset = calendar.secondsFromGMT(day);
            s.deviceID = a.deviceID;
            s.updatedHLC = "0";
            db::insert(c, s);
        }
        // Rebuilds the 2024-05-14 rollups from the segments inserted above, within the same write.
        Rollups::rebuild({"2024-05-14"}, c);
    });
    auto& m = start({Period::day, now});
    ASSERT_EQ(m.state().rows.size(), 1u);
    m.requestDelete(m.state().rows[0].app);
    m.confirmDelete();
    settle();
    EXPECT_FALSE(m.state().errorMessage);
    EXPECT_TRUE(m.state().rows.empty());
}

}  // namespace
}  // namespace kelto
