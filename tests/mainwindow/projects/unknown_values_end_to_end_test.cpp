// A database another version wrote to: a segment of a context type and an app of a category
// this one does not know. Recording, re-applying the rules to all history, the rule preview,
// deleting the project and the segment, export and search all go through, and the rows keep
// what this version did not understand.

#include <gtest/gtest.h>

#include <QTest>

#include <sstream>

#include "core/calendar.h"
#include "mainwindow/projects/rule_editor_model.h"
#include "projects/project_store.h"
#include "projects/rule_applier.h"
#include "reporting/exporter.h"
#include "storage/activity_search.h"
#include "storage/rollups.h"
#include "storage/storage_test_support.h"
#include "support/held_pool.h"
#include "tracking/activity_recorder.h"

namespace kelto {
namespace {

using testing::segment;

class UnknownValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        project_ = store_.createProject("Client A", "#0090FF", std::nullopt, std::nullopt);
        ProjectRule rule;
        rule.id = "rule";
        rule.projectID = project_.id;
        rule.priority = 1;
        RuleCondition condition;
        condition.id = "rule.c";
        condition.field = RuleField::app;
        condition.op = RuleOperator::equals;
        condition.value = "com.sheet";
        store_.saveRule(rule, {condition});

        auto odd = segment("odd", "com.sheet", now_ - 7200, 600);
        odd.contextValue = "~/bin/deploy.sh";
        odd.contextDomain = std::nullopt;
        odd.windowTitle = "deploy.sh";
        auto plain = segment("plain", "com.sheet", now_ - 6000, 300);
        database_->writer().write([&](db::Connection& c) {
            for (auto s : {odd, plain}) {
                s.deviceID = "dev";
                s.projectID = project_.id;
                s.ruleID = "rule";
                db::insert(c, s);
            }
            db::execute(c,
                        "INSERT INTO app VALUES ('com.sheet', 'Sheet', 'spreadsheet', ?, ?, "
                        "'dev', 0, 'h', 0)",
                        now_ - 90000, now_ - 90000);
            c.exec("UPDATE activity_segment SET context_type = 'script' WHERE id = 'odd'");
            Rollups::rebuildAll(c);
        });
    }

    std::string text(const std::string& sql) {
        return testing::readOne<std::string>(*database_, sql);
    }

    const double now_ = secondsSince1970(currentDate());
    std::unique_ptr<AppDatabase> database_ = testing::memoryDatabase();
    ProjectStore store_{*database_};
    Project project_;
};

TEST_F(UnknownValuesTest, EveryOperationGoesThroughAndKeepsWhatItDidNotUnderstand) {
    // Recording into the app refreshes its row and keeps its category.
    ActivityRecorder recorder(*database_);
    auto recorded = segment("new", "com.sheet", now_ - 120, 60);
    recorded.deviceID.clear();
    ASSERT_NO_THROW(recorder.record({recorded}, {{"com.sheet", "Sheet"}},
                                    dateFromSecondsSince1970(now_)));
    EXPECT_TRUE(recorder.unsaved().empty());
    EXPECT_EQ(text("SELECT category FROM app WHERE id = 'com.sheet'"), "spreadsheet");
    EXPECT_EQ(testing::readOne<double>(*database_, "SELECT last_seen FROM app"), now_);

    // Re-applying the rules to all history, a page at a time.
    database_->writer().write([](db::Connection& c) {
        c.exec("UPDATE activity_segment SET project_id = NULL, rule_id = NULL");
    });
    EXPECT_EQ(RuleApplier::reapply(*database_, std::nullopt, 1), 3);
    EXPECT_EQ(text("SELECT project_id FROM activity_segment WHERE id = 'odd'"), project_.id);

    // The rule preview reads the segment with no context type.
    testing::HeldPool pool;
    RuleEditorModel editor(
        *database_, project_, ProjectRule{}, {},
        {.now = [this] { return dateFromSecondsSince1970(now_); }, .pool = &pool});
    editor.load();
    DraftCondition draft = editor.state().drafts.front();
    draft.field = RuleField::path;
    draft.op = RuleOperator::contains;
    draft.value = "deploy";
    editor.setDraft(draft);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.state().preview.has_value(); }, 10000));
    pool.settle();

    // Export and search show the stored text.
    std::ostringstream csv;
    database_->pool().read([&](db::Connection& c) {
        Exporter::exportTo(csv, c, ExportContent::segments, ExportFormat::csv,
                           Exporter::allTime(c, dateFromSecondsSince1970(now_)),
                           dateFromSecondsSince1970(now_), Calendar("UTC"));
    });
    EXPECT_NE(csv.str().find(",script,~/bin/deploy.sh,"), std::string::npos) << csv.str();
    auto found = database_->pool().read(
        [](db::Connection& c) { return ActivitySearch::search(c, "deploy", 10); });
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().type, std::nullopt);
    EXPECT_EQ(found.front().value, "~/bin/deploy.sh");

    // Deleting the project leaves its activity unassigned; the row keeps its type.
    store_.deleteProject(project_);
    EXPECT_EQ(testing::readOne<std::int64_t>(
                  *database_, "SELECT COUNT(*) FROM activity_segment WHERE project_id IS NOT NULL"),
              0);
    EXPECT_EQ(text("SELECT context_type FROM activity_segment WHERE id = 'odd'"), "script");
    EXPECT_EQ(testing::readOne<std::int64_t>(
                  *database_, "SELECT COUNT(*) FROM daily_rollup WHERE project_id IS NOT NULL"),
              0);

    // Deleting the segment erases its content as any tombstone's.
    store_.deleteSegments({testing::readOne<std::int64_t>(
        *database_, "SELECT rowid FROM activity_segment WHERE id = 'odd'")});
    EXPECT_EQ(testing::readOne<std::int64_t>(
                  *database_,
                  "SELECT COUNT(*) FROM activity_segment WHERE id = 'odd' AND deleted = 1 "
                  "AND context_type IS NULL AND context_value IS NULL"),
              1);
    EXPECT_EQ(text("SELECT category FROM app WHERE id = 'com.sheet'"), "spreadsheet");
}

}  // namespace
}  // namespace kelto
