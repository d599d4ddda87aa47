#include <gtest/gtest.h>

#include "project_fixture.h"
#include "projects/rule_applier.h"
#include "support/outside_edit.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <utility>

namespace kelto {
namespace {

constexpr double kDay = 1704067200;  // 2024-01-01 00:00 UTC

using testing::segment;
using Seconds = std::map<std::optional<std::string>, double>;

class RuleApplierTest : public testing::ProjectFixture {
protected:
    int update(const std::vector<std::string>& ids) {
        auto rules = database_->rules().current();
        return database_->writer().write([&](db::Connection& c) {
            std::vector<ActivitySegment> segments;
            for (const auto& id : ids) {
                segments.push_back(*db::fetchOne<ActivitySegment>(
                    c, "SELECT * FROM activity_segment WHERE id = ?", id));
            }
            return RuleApplier::update(segments, *rules, c);
        });
    }
    // `count` segments "s0", "s1"… of the app, a minute apart from kDay, 30 s each.
    void addSegmentsOf(const std::string& appID, int count) {
        std::vector<ActivitySegment> segments;
        for (int i = 0; i < count; ++i) {
            segments.push_back(segment("s" + std::to_string(i), appID, kDay + i * 60, 30));
        }
        addSegments(segments);
    }
    // Marks the day's rollups so that a rebuild shows.
    void markRollups(const std::string& day) {
        database_->writer().write([&](db::Connection& c) {
            db::execute(c, "UPDATE daily_rollup SET seconds = 999 WHERE day = ?", day);
        });
    }

    // Rule `id` of the project with one condition on the window title.
    void titleRule(const std::string& projectID, const std::string& id, double priority,
                   RuleOperator op, const std::string& value) {
        ProjectRule rule;
        rule.id = id;
        rule.projectID = projectID;
        rule.priority = priority;
        RuleCondition condition;
        condition.id = id + ".c";
        condition.field = RuleField::windowTitle;
        condition.op = op;
        condition.value = value;
        store_.saveRule(rule, {condition});
    }

    // Rule "slow" of A, first, whose title pattern runs away on a long title without an x.
    void saveRunawayRule(std::vector<RuleCondition> conditions) {
        ProjectRule slow;
        slow.id = "slow";
        slow.projectID = a_.id;
        slow.priority = 1;
        RuleCondition pattern;
        pattern.id = "slow.c";
        pattern.field = RuleField::windowTitle;
        pattern.op = RuleOperator::matchesRegex;
        pattern.value = "(.|.)+x";
        conditions.push_back(pattern);
        store_.saveRule(slow, conditions);
    }

    // Rule `id` of the project, whose one condition "ticket.c" finds "ticket" in the title.
    ProjectRule ticketRule(const std::string& projectID, const std::string& id) {
        ProjectRule rule;
        rule.id = id;
        rule.projectID = projectID;
        rule.priority = 2;
        RuleCondition ticket;
        ticket.id = id + ".c";
        ticket.field = RuleField::windowTitle;
        ticket.op = RuleOperator::contains;
        ticket.value = "ticket";
        return store_.saveRule(rule, {ticket});
    }
    // kTickets segments "q0"… of the titles "ticket 1000"…, which "(.|.)+x" rejects, held as
    // given; and before every twentieth one a segment "r0"… whose long title it runs away on,
    // held in turn as `runaways` gives.
    static constexpr int kTickets = 300;
    static constexpr int kEvery = 20;
    void addTicketsAmongRunaways(const ProjectAssignment& tickets,
                                 const std::vector<ProjectAssignment>& runaways) {
        std::vector<ActivitySegment> segments;
        auto add = [&](const std::string& id, const std::string& title,
                       const ProjectAssignment& held) {
            auto s = segment(id, "com.a", kDay + static_cast<double>(segments.size()) * 60, 30);
            s.windowTitle = title;
            s.projectID = held.projectID;
            s.ruleID = held.ruleID;
            segments.push_back(std::move(s));
        };
        for (int i = 0; i < kTickets; ++i) {
            if (i % kEvery == 0) {
                const std::string id = "r" + std::to_string(i / kEvery);
                add(id, "x" + std::string(5000, 'a') + " " + id,
                    runaways[(i / kEvery) % runaways.size()]);
            }
            add("q" + std::to_string(i), "ticket " + std::to_string(1000 + i), tickets);
        }
        addSegments(segments);
    }
    // What the runaway titles hold after addTicketsAmongRunaways.
    void expectRunawaysHold(const std::vector<ProjectAssignment>& runaways) {
        for (int i = 0; i < kTickets / kEvery; ++i) {
            EXPECT_EQ(attribution("r" + std::to_string(i)), runaways[i % runaways.size()]) << i;
        }
    }

    Project a_ = project("A");
    Project b_ = project("B");
};

TEST_F(RuleApplierTest, OnlyChangedAttributionsAreWrittenAndOnlyProjectChangesCount) {
    appRule(a_.id, "com.a", 1, "ra");
    appRule(a_.id, "com.a2", 2, "ra2");
    auto same = segment("same", "com.a", kDay, 10);
    same.projectID = a_.id;
    same.ruleID = "ra";
    auto ruleOnly = segment("ruleOnly", "com.a2", kDay + 3 * 86400, 20);
    ruleOnly.projectID = a_.id;
    ruleOnly.ruleID = "ra";
    // Recorded at UTC-5: its day is Jan 2 although it starts on Jan 3 in UTC.
    auto moves = segment("moves", "com.a", kDay + 2 * 86400 + 3600, 30, -5 * 3600);
    moves.projectID = b_.id;
    addSegments({same, ruleOnly, moves});
    markRollups("2024-01-02");
    markRollups("2024-01-04");

    testing::StatementCounter updates(*database_, "UPDATE activity_segment");
    EXPECT_EQ(update({"same", "ruleOnly", "moves"}), 1);
    EXPECT_EQ(updates.count(), 2);
    EXPECT_EQ(attribution("ruleOnly"), (ProjectAssignment{a_.id, "ra2"}));
    EXPECT_EQ(attribution("moves"), (ProjectAssignment{a_.id, "ra"}));
    // Only the moved segment's day is rebuilt: its 30 s went from B to A.
    EXPECT_EQ(rollups("2024-01-02"), (Seconds{{a_.id, 30}}));
    EXPECT_EQ(rollups("2024-01-03"), Seconds{});
    EXPECT_EQ(rollups("2024-01-04"), (Seconds{{a_.id, 999}}));
}

TEST_F(RuleApplierTest, ALiveManualProjectWinsAndADeletedOneFallsBackToTheRules) {
    appRule(a_.id, "com.a", 1, "ra");
    Project gone = project("Gone");
    auto manual = segment("manual", "com.a", kDay, 10);
    manual.manualProjectID = b_.id;
    auto orphaned = segment("orphaned", "com.a", kDay, 10);
    orphaned.manualProjectID = gone.id;
    orphaned.projectID = gone.id;
    addSegments({manual, orphaned});
    store_.deleteProject(gone);  // re-attributes the orphaned segment already
    EXPECT_EQ(attribution("orphaned"), (ProjectAssignment{a_.id, "ra"}));

    EXPECT_EQ(RuleApplier::reapply(*database_, std::nullopt, 2000), 1);
    EXPECT_EQ(attribution("manual"), (ProjectAssignment{b_.id, std::nullopt}));
    EXPECT_EQ(attribution("orphaned"), (ProjectAssignment{a_.id, "ra"}));
    EXPECT_EQ(stored("orphaned").manualProjectID, gone.id);
}

// The walk's write transactions and how many segments each re-attributed.
class TransactionSizes {
public:
    explicit TransactionSizes(AppDatabase& database) {
        database.pool().read([&](db::Connection& c) {
            handle_ = c.getHandle();
            sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &TransactionSizes::onStatement, this);
        });
    }
    ~TransactionSizes() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
    const std::vector<int>& sizes() const { return sizes_; }

private:
    static int onStatement(unsigned, void* self, void* statement, void*) {
        auto* sizes = static_cast<TransactionSizes*>(self);
        std::string_view sql(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
        if (sql.starts_with("BEGIN IMMEDIATE")) sizes->sizes_.push_back(0);
        if (sql.starts_with("UPDATE activity_segment") && !sizes->sizes_.empty()) {
            ++sizes->sizes_.back();
        }
        return 0;
    }

    sqlite3* handle_ = nullptr;
    std::vector<int> sizes_;
};

// However many segments a page changes, no transaction writes more than its pace allows, a
// page's last write taking what is left of it; the walk's position is stored before the first
// page and cleared with the last write.
TEST_F(RuleApplierTest, AWalkWritesInShortTransactions) {
    appRule(a_.id, "com.a", 1, "ra");
    // Writes of 300 segments: a page of 2000 takes seven, its last one of 200. Besides them,
    // the write that stores the walk's start and the one that rebuilds the totals at its end.
    const WritePace pace{.target = std::chrono::milliseconds(25), .fewest = 300, .most = 300};
    constexpr int perPage = 7;
    struct Case {
        int segments;
        int transactions;
    } cases[] = {{1999, 2 + perPage}, {2000, 2 + perPage + 1}, {4001, 2 + 2 * perPage + 1}};
    for (const auto& c : cases) {
        database_->writer().write([](db::Connection& db) {
            db.exec("DELETE FROM activity_segment");
            db.exec("DELETE FROM daily_rollup");
        });
        addSegmentsOf("com.a", c.segments);
        TransactionSizes transactions(*database_);
        EXPECT_EQ(RuleApplier::reapply(*database_, std::nullopt, 2000, {}, pace), c.segments);
        EXPECT_EQ(transactions.sizes().size(), static_cast<std::size_t>(c.transactions))
            << c.segments << " segments";
        EXPECT_LE(*std::ranges::max_element(transactions.sizes()), 300);
        EXPECT_EQ(count("SELECT COUNT(*) FROM activity_segment WHERE project_id IS NULL"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM setting WHERE key = 'projects.ruleWalk'"), 0);
    }
}

// A write that took longer than the pace's time makes the next one smaller, a quick one the
// next one larger, by at most half or twice, within the pace's bounds.
TEST(WritePace, SizesTheNextWriteByTheTimeOfTheLast) {
    using std::chrono::milliseconds;
    const WritePace pace{.target = milliseconds(25), .fewest = 50, .most = 1000};
    struct Case {
        int rows;
        milliseconds took;
        int next;
    } cases[] = {{200, milliseconds(25), 200},   {200, milliseconds(50), 100},
                 {200, milliseconds(1000), 100}, {200, milliseconds(20), 250},
                 {200, milliseconds(0), 400},    {60, milliseconds(1000), 50},
                 {800, milliseconds(1), 1000}};
    for (const auto& c : cases) {
        EXPECT_EQ(pace.next(c.rows, c.took), c.next) << c.rows << " rows in " << c.took.count();
    }
}

// Between two steps the walk holds neither the writer nor the attribution mutex: a save of
// rules from another thread gets in, and the walk then follows it.
TEST_F(RuleApplierTest, AnotherThreadWritesBetweenSteps) {
    appRule(a_.id, "com.a", 1, "ra");
    addSegmentsOf("com.a", 9);
    int pages = 0;
    RuleApplier::reapply(*database_, std::nullopt, 3, [&] {
        if (++pages != 1) return;
        auto other = std::async(std::launch::async, [&] { appRule(b_.id, "com.a", 0, "rb"); });
        ASSERT_EQ(other.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        other.get();
    });
    EXPECT_EQ(count("SELECT COUNT(*) FROM activity_segment WHERE rule_id = 'rb'"), 9);
}

// What was saved, assigned by hand, deleted or re-attributed by a project's deletion after the
// page was read keeps what that write made of it.
TEST_F(RuleApplierTest, RowsChangedSinceThePageWasReadAreLeftAlone) {
    appRule(a_.id, "com.a", 1, "ra");
    addSegments({segment("untouched", "com.a", kDay, 10), segment("saved", "com.a", kDay + 20, 10),
                 segment("deleted", "com.a", kDay + 40, 10),
                 segment("reassigned", "com.a", kDay + 60, 10)});
    auto page = RuleApplier::matchPage(*database_, *database_->rules().current(),
                                       {-1e300, ""}, 100);
    ASSERT_EQ(page.changes.size(), 4u);

    auto saved = stored("saved");
    saved.manualProjectID = b_.id;
    saved.projectID = b_.id;
    auto deleted = stored("deleted");
    database_->write([&](SyncWriter& w) {
        w.save(saved);
        w.deleteRecord(deleted);
    });
    database_->writer().write([&](db::Connection& c) {
        db::execute(c, "UPDATE activity_segment SET project_id = ? WHERE id = 'reassigned'",
                    b_.id);
    });

    EXPECT_EQ(RuleApplier::writePage(*database_, page), 1);
    EXPECT_EQ(attribution("untouched"), (ProjectAssignment{a_.id, "ra"}));
    EXPECT_EQ(attribution("saved"), (ProjectAssignment{b_.id, std::nullopt}));
    EXPECT_EQ(attribution("deleted"), ProjectAssignment{});
    EXPECT_EQ(attribution("reassigned"), (ProjectAssignment{b_.id, std::nullopt}));
    EXPECT_EQ(rollups("2024-01-01"), (Seconds{{a_.id, 10}, {b_.id, 20}}));
}

// Two walks back to back: the newer one takes over what the older had left, and the older stops
// at its next step. Every segment is written once.
TEST_F(RuleApplierTest, ANewerWalkTakesOverFromTheOlder) {
    appRule(a_.id, "com.a", 1, "ra");
    addSegmentsOf("com.a", 12);
    testing::StatementCounter updates(*database_, "UPDATE activity_segment");
    int newer = -1;
    int pages = 0;
    const int older = RuleApplier::reapply(*database_, std::nullopt, 3, [&] {
        if (++pages != 1) return;
        // Only the last segment's start: it covers the older walk's rest all the same.
        auto other = std::async(std::launch::async, [&] {
            return RuleApplier::reapply(*database_, dateFromSecondsSince1970(kDay + 11 * 60), 3);
        });
        ASSERT_EQ(other.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        newer = other.get();
    });
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(older, 3);
    EXPECT_EQ(newer, 9);
    EXPECT_EQ(updates.count(), 12);
    EXPECT_EQ(count("SELECT COUNT(*) FROM activity_segment WHERE project_id IS NULL"), 0);
}

// The database at `file`, opened again as a start of the program does.
// A day's totals follow the walk's changes once the walk has passed the day, also when nothing
// after it changes, and all of them once it ends.
TEST_F(RuleApplierTest, ADaysTotalsAreRebuiltOnceTheWalkHasPassedIt) {
    appRule(a_.id, "com.a", 1, "ra");
    std::vector<ActivitySegment> segments;
    for (int i = 0; i < 4; ++i) {
        segments.push_back(segment("a" + std::to_string(i), "com.a", kDay + i * 60, 30));
    }
    // One a day from the third day on, none of them changed.
    for (int i = 0; i < 8; ++i) {
        segments.push_back(segment("b" + std::to_string(i), "com.b", kDay + (2 + i) * 86400, 30));
    }
    addSegments(segments);
    std::vector<Seconds> firstDay;
    RuleApplier::reapply(*database_, std::nullopt, 4,
                         [&] { firstDay.push_back(rollups("2024-01-01")); });
    // After the first page the walk has not passed the day yet; after the second it has.
    ASSERT_GE(firstDay.size(), 2u);
    EXPECT_EQ(firstDay[1], (Seconds{{a_.id, 120}}));
    EXPECT_EQ(rollups("2024-01-01"), (Seconds{{a_.id, 120}}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM setting WHERE key LIKE 'projects.ruleWalk%'"), 0);
}

// A walk that starts over with changed rules leaves no day it owes with old totals meanwhile.
TEST_F(RuleApplierTest, AWalkStartedOverRebuildsTheDaysItOwes) {
    appRule(a_.id, "com.a", 1, "ra");
    std::vector<ActivitySegment> segments;
    for (int i = 0; i < 4; ++i) {
        segments.push_back(segment("a" + std::to_string(i), "com.a", kDay + i * 60, 30));
    }
    for (int i = 0; i < 8; ++i) {
        segments.push_back(segment("b" + std::to_string(i), "com.b", kDay + (2 + i) * 86400, 30));
    }
    addSegments(segments);
    std::vector<Seconds> firstDay;
    RuleApplier::reapply(*database_, std::nullopt, 4, [&] {
        firstDay.push_back(rollups("2024-01-01"));
        // After the first page, which changed the first day: the walk starts over.
        if (firstDay.size() == 1) appRule(b_.id, "com.none", 2, "rn");
    });
    // The first page again, with nothing left to change on that day.
    ASSERT_GE(firstDay.size(), 2u);
    EXPECT_EQ(firstDay[1], (Seconds{{a_.id, 120}}));
}

std::unique_ptr<AppDatabase> openAt(const std::filesystem::path& file) {
    return std::make_unique<AppDatabase>(db::Pool::open(file, AppDatabase::configuration()), file,
                                         "Test Mac",
                                         platform::FakeSystemInfo("Test Mac", "Model1,1"));
}

// Project "A" with one rule of one condition.
void saveOneConditionRule(AppDatabase& database, const std::string& ruleID, RuleField field,
                          RuleOperator op, const std::string& value) {
    ProjectStore store(database);
    auto project = store.createProject("A", "#0090FF", std::nullopt, std::nullopt);
    ProjectRule rule;
    rule.id = ruleID;
    rule.projectID = project.id;
    RuleCondition condition;
    condition.id = ruleID + ".c";
    condition.field = field;
    condition.op = op;
    condition.value = value;
    store.saveRule(rule, {condition});
}

// A project with one rule on "com.a", and ten unassigned segments of that app starting at
// `at(i)`: the walks below have ten segments to assign.
void seedTenSegmentsForOneRule(AppDatabase& database, const std::function<double(int)>& at) {
    saveOneConditionRule(database, "ra", RuleField::app, RuleOperator::equals, "com.a");
    database.writer().write([&](db::Connection& c) {
        for (int i = 0; i < 10; ++i) {
            db::insert(c, segment("s" + std::to_string(i), "com.a", at(i), 30));
        }
        Rollups::rebuildAll(c);
    });
}

std::int64_t unassigned(AppDatabase& database) {
    return testing::readOne<std::int64_t>(
        database, "SELECT COUNT(*) FROM activity_segment WHERE project_id IS NULL");
}

double aMinuteApart(int i) { return kDay + i * 60; }

// Quitting ends a walk between two steps and leaves its position stored, as a crash after any
// step does; the next start continues from there and ends the walk.
TEST(RuleApplierWalk, StopsBetweenStepsAndContinuesAfterARestart) {
    testing::TemporaryFolder folder;
    const auto file = folder.path() / "kelto.sqlite";
    auto open = [&] { return openAt(file); };
    {
        auto database = open();
        seedTenSegmentsForOneRule(*database, aMinuteApart);

        int pages = 0;
        RuleApplier::reapply(*database, std::nullopt, 3, [&] {
            if (++pages == 2) database->requestStop();
        });
        EXPECT_EQ(pages, 2);
        EXPECT_EQ(unassigned(*database), 4);
    }
    auto database = open();
    EXPECT_EQ(RuleApplier::resume(*database, 3), 4);
    EXPECT_EQ(unassigned(*database), 0);
    // Done: nothing is left to continue.
    EXPECT_EQ(testing::readOne<std::int64_t>(*database,
                                    "SELECT COUNT(*) FROM setting WHERE key = 'projects.ruleWalk'"),
              0);
}

// Calls `onStatement` with the text of every statement the writer runs.
class WriterStatements {
public:
    // SQLITE_TRACE_PROFILE: once each has run, rather than as it starts.
    WriterStatements(AppDatabase& database, std::function<void(std::string_view)> onStatement,
                     unsigned when = SQLITE_TRACE_STMT)
        : database_(database), onStatement_(std::move(onStatement)) {
        database_.writer().writeWithoutTransaction([&](db::Connection& c) {
            sqlite3_trace_v2(c.getHandle(), when, &WriterStatements::traced, this);
        });
    }
    ~WriterStatements() {
        database_.writer().writeWithoutTransaction(
            [](db::Connection& c) { sqlite3_trace_v2(c.getHandle(), 0, nullptr, nullptr); });
    }

private:
    static int traced(unsigned, void* self, void* statement, void*) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql) static_cast<WriterStatements*>(self)->onStatement_(sql);
        return 0;
    }

    AppDatabase& database_;
    std::function<void(std::string_view)> onStatement_;
};

// The steps walks have taken searching the first pattern of the database's rules.
std::uint64_t patternSteps(AppDatabase& database) {
    for (const auto& rule : database.rules().current()->rules()) {
        for (const auto& condition : rule.conditions) {
            if (condition.regex) return condition.regex->walkStepsTaken();
        }
    }
    ADD_FAILURE() << "no pattern";
    return 0;
}

// Nine segments whose titles "(.|.)+x" runs away on: three distinct ones first, then those
// three again among three more.
void seedRunawayTitlesThatRepeat(AppDatabase& database) {
    saveOneConditionRule(database, "slow", RuleField::windowTitle, RuleOperator::matchesRegex,
                         "(.|.)+x");
    database.writer().write([&](db::Connection& c) {
        for (int i = 0; i < 9; ++i) {
            auto s = segment("s" + std::to_string(i), "com.a", aMinuteApart(i), 30);
            s.windowTitle = "x" + std::string(40, 'a') + std::to_string(i < 3 ? i : (i - 3) % 6);
            db::insert(c, s);
        }
    });
}

// The titles a walk's pattern could not decide are stored with its position: the walk that
// resumes at the next start meets them again and does not search them, and once it ends they
// are gone.
TEST(RuleApplierWalk, AResumedWalkDoesNotSearchAgainWhatItCouldNotDecide) {
    testing::TemporaryFolder folder;
    const auto file = folder.path() / "kelto.sqlite";
    const auto stored = [](AppDatabase& database) {
        return testing::readOne<std::int64_t>(database,
                                              "SELECT COUNT(*) FROM rule_walk_undecidable");
    };
    {
        auto database = openAt(file);
        seedRunawayTitlesThatRepeat(*database);
        RuleApplier::reapply(*database, std::nullopt, 3, [&] { database->requestStop(); });
        EXPECT_EQ(stored(*database), 3);
        EXPECT_EQ(patternSteps(*database), 3u * RulePattern::kSlowWalkSteps);
    }
    auto database = openAt(file);
    int inserted = 0;
    WriterStatements counter(*database, [&](std::string_view sql) {
        if (sql.starts_with("INSERT OR IGNORE INTO rule_walk_undecidable")) ++inserted;
    });
    EXPECT_EQ(RuleApplier::resume(*database, 3), 0);
    // Only the three titles it had not met.
    EXPECT_EQ(patternSteps(*database), 3u * RulePattern::kSlowWalkSteps);
    EXPECT_EQ(inserted, 3);
    EXPECT_EQ(stored(*database), 0);
    EXPECT_EQ(unassigned(*database), 9);
}

// That list is only a cache: missing or damaged (a hand-edited or broken file, where the
// migration that made it stays recorded), it stops neither a walk nor the one that resumes it.
TEST(RuleApplierWalk, AMissingOrDamagedListOfUndecidedTitlesStopsNoWalk) {
    struct Case {
        const char* damage;
        // Before the next start: a missing list is made anew by the walk.
        const char* again;
    };
    const Case cases[] = {
        {"DROP TABLE rule_walk_undecidable", "DROP TABLE rule_walk_undecidable"},
        {"DROP TABLE rule_walk_undecidable; CREATE VIEW rule_walk_undecidable AS SELECT 1 AS x",
         ""},
        {"DROP TABLE rule_walk_undecidable; CREATE TABLE rule_walk_undecidable (a, b, c)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        testing::TemporaryFolder folder;
        const auto file = folder.path() / "kelto.sqlite";
        {
            auto database = openAt(file);
            seedRunawayTitlesThatRepeat(*database);
            testing::editFromOutside(file, c.damage);
            RuleApplier::reapply(*database, std::nullopt, 3, [&] { database->requestStop(); });
        }
        testing::editFromOutside(file, c.again);
        auto database = openAt(file);
        RuleApplier::resume(*database, 3);
        EXPECT_EQ(testing::readOne<std::int64_t>(
                      *database, "SELECT COUNT(*) FROM setting WHERE key = 'projects.ruleWalk'"),
                  0);
        EXPECT_EQ(unassigned(*database), 9);
    }
}

// A walk stopped between two writes of one page, by quitting or a crash, is continued from the
// last row its stored position covers: every segment ends up re-applied, each once.
TEST(RuleApplierWalk, AWalkCutInsideAPageContinuesAfterARestart) {
    testing::TemporaryFolder folder;
    const auto file = folder.path() / "kelto.sqlite";
    // Pages of 6 segments written 4 at a time: the second write of a page ends it.
    const WritePace pace{.target = std::chrono::milliseconds(25), .fewest = 4, .most = 4};
    {
        auto database = openAt(file);
        seedTenSegmentsForOneRule(*database, aMinuteApart);
        // The walk's second write is the first of its first page: quitting comes after it.
        int commits = 0;
        WriterStatements hook(*database, [&](std::string_view sql) {
            if (sql.starts_with("COMMIT") && ++commits == 2) database->requestStop();
        });
        RuleApplier::reapply(*database, std::nullopt, 6, {}, pace);
        EXPECT_EQ(unassigned(*database), 6);
    }
    auto database = openAt(file);
    int updates = 0;
    WriterStatements counter(*database, [&](std::string_view sql) {
        if (sql.starts_with("UPDATE activity_segment")) ++updates;
    });
    EXPECT_EQ(RuleApplier::resume(*database, 6, pace), 6);
    EXPECT_EQ(updates, 6);
    EXPECT_EQ(unassigned(*database), 0);
}

// The walk rebuilds a day's totals once it has passed the day. A crash after any of its commits,
// also between a write that changed a day's segments and the one that rebuilds its totals,
// leaves totals that the walk's next start makes equal to a fresh rebuild.
TEST(RuleApplierWalk, ACrashAfterAnyWriteLeavesTotalsThatTheNextStartMakesRight) {
    // Pages of 6 segments written 4 at a time: after the write that stores the walk's start,
    // the first changes the first day's four segments, the second moves the walk past that day,
    // the third ends the walk and the last rebuilds the totals it owes.
    const WritePace pace{.target = std::chrono::milliseconds(25), .fewest = 4, .most = 4};
    const auto totals = [](AppDatabase& database) {
        return database.pool().read([](db::Connection& c) {
            return db::fetchAll<std::string>(
                c, "SELECT day || ' ' || app_id || ' ' || IFNULL(project_id, '-') || ' ' || "
                   "seconds FROM daily_rollup ORDER BY 1");
        });
    };
    for (int crashAfter = 1; crashAfter <= 4; ++crashAfter) {
        SCOPED_TRACE(crashAfter);
        testing::TemporaryFolder folder;
        const auto file = folder.path() / "kelto.sqlite";
        const auto crashed = folder.path() / "crashed.sqlite";
        {
            auto database = openAt(file);
            // Four on the first day, six two days later.
            seedTenSegmentsForOneRule(*database, [](int i) {
                return kDay + (i < 4 ? 0 : 2 * 86400) + i * 60;
            });
            // The files as a crash right after that commit leaves them (nothing of the walk
            // runs beside its writes, so nothing writes to them meanwhile).
            int commits = 0;
            WriterStatements hook(
                *database,
                [&](std::string_view sql) {
                    if (!sql.starts_with("COMMIT") || ++commits != crashAfter) return;
                    for (const char* suffix : {"", "-wal"}) {
                        std::filesystem::copy_file(file.string() + suffix,
                                                   crashed.string() + suffix);
                    }
                },
                SQLITE_TRACE_PROFILE);
            RuleApplier::reapply(*database, std::nullopt, 6, {}, pace);
            ASSERT_GT(commits, crashAfter);
        }
        auto database = openAt(crashed);
        RuleApplier::resume(*database, 6, pace);
        const auto left = totals(*database);
        database->writer().write([](db::Connection& c) { Rollups::rebuildAll(c); });
        EXPECT_EQ(left, totals(*database));
        EXPECT_EQ(unassigned(*database), 0);
    }
}

// A project's deletion cut short by quitting leaves no segment on the deleted project once the
// program has started again.
TEST(RuleApplierWalk, AReattributionCutShortIsFinishedAfterARestart) {
    testing::TemporaryFolder folder;
    const auto file = folder.path() / "kelto.sqlite";
    auto open = [&] { return openAt(file); };
    const std::string onDeleted =
        "SELECT COUNT(*) FROM activity_segment s JOIN project p ON p.id = s.project_id "
        "WHERE p.deleted = 1";
    {
        auto database = open();
        ProjectStore store(*database, [&](RuleSet::Walker& rules, const ActivitySegment& segment) {
            database->requestStop();
            return rules.projectAssignment(segment);
        });
        auto project = store.createProject("A", "#0090FF", std::nullopt, std::nullopt);
        database->writer().write([&](db::Connection& c) {
            for (int i = 0; i < 10; ++i) {
                auto s = segment("s" + std::to_string(i), "com.a", kDay + i * 60, 30);
                s.projectID = project.id;
                db::insert(c, s);
            }
        });
        store.deleteProject(project);
        EXPECT_EQ(testing::readOne<std::int64_t>(*database, onDeleted), 10);
    }
    auto database = open();
    EXPECT_EQ(RuleApplier::resume(*database, 3), 10);
    EXPECT_EQ(testing::readOne<std::int64_t>(*database, onDeleted), 0);
}

TEST_F(RuleApplierTest, EqualStartsAcrossABatchBoundaryAreEachVisitedOnce) {
    appRule(a_.id, "com.a", 1, "ra");
    std::vector<ActivitySegment> segments;
    for (const char* id : {"g", "c", "e", "a", "f", "b", "d"}) {
        segments.push_back(segment(id, "com.a", kDay, 5));
    }
    segments.push_back(segment("later", "com.a", kDay + 10, 5));
    auto dead = segment("dead", "com.a", kDay, 5);
    dead.deleted = true;
    segments.push_back(dead);
    addSegments(segments);

    auto rules = database_->rules().current();
    std::vector<std::string> visited;
    RuleApplier::Cursor cursor{-1e300, ""};
    for (;;) {
        auto batch = RuleApplier::applyBatch(*database_, *rules, cursor, 3);
        if (!batch.last) break;
        visited.push_back(batch.last->id);
        cursor = *batch.last;
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"c", "f", "later"}));

    database_->writer().write([](db::Connection& c) {
        c.exec("UPDATE activity_segment SET project_id = NULL, rule_id = NULL");
    });
    EXPECT_EQ(RuleApplier::reapply(*database_, std::nullopt, 3), 8);
    EXPECT_EQ(attribution("dead"), ProjectAssignment{});
}

// Rows this version cannot read stay as they are, wherever they fall in a page, and the walk
// still reaches every row after them.
TEST_F(RuleApplierTest, UnreadableRowsNeitherStopNorRepeatAWalk) {
    appRule(a_.id, "com.a", 1, "ra");
    addSegmentsOf("com.a", 6);
    database_->writer().write([](db::Connection& c) {
        c.exec("UPDATE activity_segment SET ended_at = 'soon' WHERE id IN ('s1', 's3')");
        c.exec("UPDATE activity_segment SET started_at = 'tomorrow' WHERE id = 's5'");
    });

    EXPECT_EQ(RuleApplier::reapply(*database_, std::nullopt, 2), 3);
    for (const char* id : {"s0", "s2", "s4"}) EXPECT_EQ(attribution(id), (ProjectAssignment{a_.id, "ra"})) << id;
    for (const char* id : {"s1", "s3", "s5"}) EXPECT_EQ(attribution(id), ProjectAssignment{}) << id;
}

TEST_F(RuleApplierTest, ReapplyFromAStartTimeIncludesThatInstant) {
    appRule(a_.id, "com.a", 1, "ra");
    addSegments({segment("before", "com.a", kDay - 0.5, 5), segment("at", "com.a", kDay, 5),
                 segment("after", "com.a", kDay + 1, 5)});
    EXPECT_EQ(RuleApplier::reapply(*database_, dateFromSecondsSince1970(kDay), 2000), 2);
    EXPECT_EQ(attribution("before"), ProjectAssignment{});
    EXPECT_EQ(attribution("at"), (ProjectAssignment{a_.id, "ra"}));
}

// A change of projects or rules between two batches of a walk: the walk ends with every
// segment as the latest rules attribute it, and none pointing at a deleted project or rule.
TEST_F(RuleApplierTest, AChangeDuringAWalkDecidesEveryBatch) {
    struct Case {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"project deleted", [this] { store_.deleteProject(b_); }},
        {"rule deleted", [this] { store_.deleteRule(rule("rb")); }},
        {"rule disabled", [this] { store_.setRuleEnabled(rule("rb"), false); }},
        {"rule saved before it", [this] { appRule(a_.id, "com.b", 0, "ra"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        database_->writer().write([](db::Connection& db) {
            db.exec("DELETE FROM activity_segment");
            db.exec("DELETE FROM project_rule_condition");
            db.exec("DELETE FROM project_rule");
            db.exec("UPDATE project SET deleted = 0");
        });
        database_->reloadRules();
        appRule(b_.id, "com.b", 1, "rb");
        addSegmentsOf("com.b", 10);

        bool changed = false;
        RuleApplier::reapply(*database_, std::nullopt, 3, [&] {
            if (!std::exchange(changed, true)) c.change();
        });
        EXPECT_EQ(count("SELECT COUNT(*) FROM activity_segment s JOIN project p ON p.id = "
                        "s.project_id WHERE p.deleted = 1"),
                  0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM activity_segment s JOIN project_rule r ON r.id = "
                        "s.rule_id WHERE r.deleted = 1 OR r.enabled = 0"),
                  0);
        // A fresh walk with the same rules finds nothing left to change.
        testing::StatementCounter updates(*database_, "UPDATE activity_segment");
        RuleApplier::reapply(*database_, std::nullopt, 2000);
        EXPECT_EQ(updates.count(), 0);
    }
}

// Rule "slow" of A whose pattern runs away on a long title, and segments all stored with A: the
// title it cannot decide keeps what it had, and the quick titles after it are decided as
// without it, whether a walk or the re-attribution after a deletion looks at them.
TEST_F(RuleApplierTest, ARunawayTitleKeepsItsProjectAndLeavesTheQuickTitlesAfterItDecided) {
    saveRunawayRule({});
    auto titled = [&](const std::string& id, double start, const std::string& title,
                      const ProjectAssignment& held) {
        auto s = segment(id, "com.a", start, 30);
        s.windowTitle = title;
        s.projectID = held.projectID;
        s.ruleID = held.ruleID;
        return s;
    };
    const ProjectAssignment ruled{a_.id, "slow"};
    const std::string runaway = "x" + std::string(5000, 'a');
    std::vector<ActivitySegment> segments{titled("runaway", kDay, runaway, ruled),
                                          titled("runaway-none", kDay + 60, runaway, {})};
    for (int i = 0; i < 5; ++i) {
        segments.push_back(titled("ax" + std::to_string(i), kDay + 120 + i * 60, "ax", ruled));
    }
    segments.push_back(titled("ab", kDay + 600, "ab", ruled));
    addSegments(segments);

    EXPECT_EQ(RuleApplier::reapply(*database_, std::nullopt, 2000), 1);
    EXPECT_EQ(attribution("runaway"), ruled);
    EXPECT_EQ(attribution("runaway-none"), ProjectAssignment{});
    for (int i = 0; i < 5; ++i) EXPECT_EQ(attribution("ax" + std::to_string(i)), ruled) << i;
    EXPECT_EQ(attribution("ab"), ProjectAssignment{});
    EXPECT_EQ(rollups("2024-01-01"), (Seconds{{a_.id, 6 * 30}, {std::nullopt, 2 * 30}}));
    // Again, as every re-apply does: nothing moves.
    EXPECT_EQ(RuleApplier::reapply(*database_, std::nullopt, 2000), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(attribution("ax" + std::to_string(i)), ruled) << i;

    // A rule after it, and then "slow" deleted: the runaway title no longer depends on it.
    appRule(b_.id, "com.a", 2, "rb");
    EXPECT_EQ(update({"runaway", "ax0"}), 0);
    EXPECT_EQ(attribution("runaway"), ruled);
    store_.deleteRule(rule("slow"));
    EXPECT_EQ(attribution("runaway"), (ProjectAssignment{b_.id, "rb"}));
    EXPECT_EQ(attribution("ax0"), (ProjectAssignment{b_.id, "rb"}));
}

// A history of distinct titles on which the first pattern runs away: a walk leaves them
// undecided, each keeping what the rules could still give it, and sets none aside for live
// matching. Rules before it, and a rule whose other condition decides, still decide.
TEST_F(RuleApplierTest, AWalkPastARunawayPatternSearchesItAFewTimesAndKeepsWhatItCannotDecide) {
    const Project c = project("C");
    appRule(c.id, "com.c", 0, "rc");
    saveRunawayRule({appCondition("slow.app", "com.a")});
    titleRule(b_.id, "rb", 2, RuleOperator::contains, "a");

    const ProjectAssignment held[] = {{a_.id, "slow"}, {b_.id, "rb"}, {}};
    std::vector<ActivitySegment> segments;
    auto add = [&](const std::string& id, const std::string& app, const ProjectAssignment& was) {
        auto s = segment(id, app, kDay + static_cast<double>(segments.size()) * 60, 30);
        s.windowTitle = "x" + std::string(5000, 'a') + " " + id;
        s.projectID = was.projectID;
        s.ruleID = was.ruleID;
        segments.push_back(std::move(s));
    };
    constexpr int kTitles = 30;
    for (int i = 0; i < kTitles; ++i) {
        add("a" + std::to_string(i), "com.a", held[i % 3]);
        add("b" + std::to_string(i), "com.b", {});
        add("c" + std::to_string(i), "com.c", {});
    }
    addSegments(segments);
    const auto rules = database_->rules().current();
    const auto& searched = rules->rules().at(1).conditions;
    const auto found =
        std::ranges::find_if(searched, [](const auto& c) { return c.regex != nullptr; });
    ASSERT_NE(found, searched.end());
    const auto runaway = found->regex;
    // Its searches that ran out of time since the last look.
    std::uint32_t counted = runaway->timesSetAside();
    auto ranOut = [&] {
        const std::uint32_t now = runaway->timesSetAside();
        return now - std::exchange(counted, now);
    };

    EXPECT_EQ(RuleApplier::reapply(*database_, std::nullopt, 2000), 2 * kTitles);
    // Counted, not timed: before, every title ran out of time once.
    EXPECT_LE(ranOut(), 3u);
    for (int i = 0; i < kTitles; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(attribution("a" + n), held[i % 3]) << i;
        EXPECT_EQ(attribution("b" + n), (ProjectAssignment{b_.id, "rb"})) << i;
        EXPECT_EQ(attribution("c" + n), (ProjectAssignment{c.id, "rc"})) << i;
    }
    EXPECT_EQ(RuleApplier::reapply(*database_, std::nullopt, 2000), 0);
    EXPECT_LE(ranOut(), 3u);

    // Its titles no longer have "rb" to keep: no project, as "slow" cannot say.
    store_.deleteRule(rule("rb"));
    EXPECT_LE(ranOut(), 3u);
    for (int i = 0; i < kTitles; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(attribution("a" + n), i % 3 == 0 ? held[0] : ProjectAssignment{}) << i;
        EXPECT_EQ(attribution("b" + n), ProjectAssignment{}) << i;
    }
}

// A walk remembers the titles a pattern called too slow could not decide: the next walk meets
// them and searches none again. What it could not decide it counts apart: those that kept their
// project, and those whose rule above it no longer holds, which are left with none.
TEST_F(RuleApplierTest, AWalkSearchesNoKnownUndecidableTitleAgainAndCountsWhatItLeftWithout) {
    titleRule(b_.id, "above", 0, RuleOperator::contains, "ticket");
    saveRunawayRule({});
    std::vector<ActivitySegment> segments;
    constexpr int kTitles = 10;
    for (int i = 0; i < 2 * kTitles; ++i) {
        auto s = segment("r" + std::to_string(i), "com.a", kDay + i * 60, 30);
        s.windowTitle = "x" + std::string(100, 'a') + std::to_string(i % kTitles);
        // Half kept by the runaway rule itself, half by one above it that no longer holds.
        s.projectID = i % 2 == 0 ? a_.id : b_.id;
        s.ruleID = i % 2 == 0 ? "slow" : "above";
        segments.push_back(std::move(s));
    }
    addSegments(segments);
    const auto pattern = database_->rules().current()->rules().at(1).conditions.at(0).regex;
    ASSERT_TRUE(pattern);

    const auto first = RuleApplier::reapplyTelling(*database_, std::nullopt, 2000);
    EXPECT_EQ(first.changed, kTitles);
    EXPECT_EQ(first.undecided, (std::vector<RuleSet::Undecided>{{.ruleID = "slow",
                                                                 .projectID = a_.id,
                                                                 .segments = 2 * kTitles,
                                                                 .withoutProject = kTitles,
                                                                 .tooLong = 0}}));
    EXPECT_EQ(pattern->walkStepsTaken(), std::uint64_t{kTitles} * RulePattern::kSlowWalkSteps);
    const auto second = RuleApplier::reapplyTelling(*database_, std::nullopt, 2000);
    EXPECT_EQ(second.undecided.at(0).segments, 2 * kTitles);
    EXPECT_EQ(second.undecided.at(0).withoutProject, 0);
    EXPECT_EQ(pattern->walkStepsTaken(), std::uint64_t{kTitles} * RulePattern::kSlowWalkSteps);
}

// A pattern with back-references searches a title of up to 2 048 units whole; of a longer one
// only the start, and where nothing there settles it the walk counts it as too long.
TEST_F(RuleApplierTest, AWalkTellsTitlesTooLongForABackReferenceApart) {
    titleRule(a_.id, "twice", 1, RuleOperator::matchesRegex, "\\b(\\w+)\\s+\\1\\b");
    std::string words;
    for (int i = 0; words.size() < 3000; ++i) words += "w" + std::to_string(i) + " ";
    const std::string within = words.substr(0, 1800) + " the the";
    addSegments({[&] {
                     auto s = segment("within", "com.a", kDay, 30);
                     s.windowTitle = within;
                     return s;
                 }(),
                 [&] {
                     auto s = segment("past", "com.a", kDay + 60, 30);
                     s.windowTitle = words + " the the";
                     return s;
                 }()});
    const auto outcome = RuleApplier::reapplyTelling(*database_, std::nullopt, 2000);
    EXPECT_EQ(attribution("within"), (ProjectAssignment{a_.id, "twice"}));
    EXPECT_EQ(attribution("past"), ProjectAssignment{});
    EXPECT_EQ(outcome.undecided, (std::vector<RuleSet::Undecided>{{.ruleID = "twice",
                                                                   .projectID = a_.id,
                                                                   .segments = 1,
                                                                   .withoutProject = 0,
                                                                   .tooLong = 1}}));
}

// Rule "slow" first, whose pattern runs away on some titles of a history, and "ticket" of B
// after it. Moving "ticket" to C and applying the rules to past activity, as the program offers
// after an edit, moves every title the pattern answers in time; the titles it runs away on keep
// what they had.
TEST_F(RuleApplierTest, AnEditBehindARunawayPatternMovesEveryQuickTitle) {
    saveRunawayRule({});
    ProjectRule ticket = ticketRule(b_.id, "ticket");
    const std::vector<ProjectAssignment> runaways{{a_.id, "slow"}, {}};
    addTicketsAmongRunaways({b_.id, "ticket"}, runaways);

    const Project c = project("C");
    ticket.projectID = c.id;
    store_.saveRule(ticket, {*read([](db::Connection& db) {
        return db::fetchOne<RuleCondition>(db, "SELECT * FROM project_rule_condition WHERE id = ?",
                                           "ticket.c");
    })});
    EXPECT_EQ(RuleApplier::reapply(*database_, std::nullopt, 2000), kTickets);
    for (int i = 0; i < kTickets; ++i) {
        EXPECT_EQ(attribution("q" + std::to_string(i)), (ProjectAssignment{c.id, "ticket"})) << i;
    }
    expectRunawaysHold(runaways);
}

// The same with a new rule behind the runaway one: every quick title goes to it, and the titles
// the pattern runs away on keep what they had.
TEST_F(RuleApplierTest, ANewRuleBehindARunawayPatternTakesEveryQuickTitle) {
    saveRunawayRule({});
    const std::vector<ProjectAssignment> runaways{{a_.id, "slow"}, {}};
    addTicketsAmongRunaways({}, runaways);

    ticketRule(b_.id, "ticket");
    EXPECT_EQ(RuleApplier::reapply(*database_, std::nullopt, 2000), kTickets);
    for (int i = 0; i < kTickets; ++i) {
        EXPECT_EQ(attribution("q" + std::to_string(i)), (ProjectAssignment{b_.id, "ticket"})) << i;
    }
    expectRunawaysHold(runaways);
}

}  // namespace
}  // namespace kelto
