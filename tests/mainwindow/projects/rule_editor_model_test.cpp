#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>

#include <future>
#include <thread>

#include "mainwindow/projects/rule_editor_model.h"
#include "storage/storage_test_support.h"
#include "support/held_pool.h"

namespace kelto {
namespace {

constexpr double kNow = 1'700'000'000;

using testing::segment;

class RuleEditorModelTest : public ::testing::Test {
protected:
    kit::Environment environment(QThreadPool& pool) {
        return {.now = [] { return dateFromSecondsSince1970(kNow); }, .pool = &pool};
    }
    std::unique_ptr<RuleEditorModel> model(RuleEditorModel::Options options,
                                           std::vector<RuleCondition> conditions = {}) {
        Project project;
        project.id = "p";
        ProjectRule rule;
        rule.id = "r";
        rule.projectID = "p";
        return std::make_unique<RuleEditorModel>(*database_, project, rule, std::move(conditions),
                                                 environment(pool_), std::move(options));
    }
    void addSegments(const std::vector<ActivitySegment>& segments) {
        database_->writer().write([&](db::Connection& c) {
            for (const auto& s : segments) db::insert(c, s);
        });
    }
    // Lets the pause end and every run deliver.
    void settle(RuleEditorModel& m, int runs) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return m.previewRuns() >= runs; }));
        pool_.settle();
    }

    std::unique_ptr<AppDatabase> database_ = testing::memoryDatabase();
    testing::HeldPool pool_;
};

TEST_F(RuleEditorModelTest, LoadsTheLastThirtyDaysOnceAndPreviewsTheRuleAsEdited) {
    addSegments({segment("old", "com.a", kNow - 2'592'001, 60),
                 segment("recent", "com.a", kNow - 2'592'000, 60),
                 segment("other", "com.b", kNow - 10, 60)});
    auto m = model({.pause = std::chrono::milliseconds(0), .compute = {}});
    // Until the activity is read nothing is previewed, not even an edit: a result over no
    // segments would say the rule matches nothing.
    pool_.hold();
    m->load();
    DraftCondition edited = m->state().drafts.front();
    edited.value = "x";
    m->setDraft(edited);
    QCoreApplication::processEvents();
    EXPECT_EQ(m->previewRuns(), 0);
    EXPECT_FALSE(m->state().preview);
    pool_.release();
    settle(*m, 1);
    EXPECT_EQ(m->previewRuns(), 1);
    ASSERT_TRUE(m->state().preview);

    DraftCondition draft = m->state().drafts.front();
    draft.field = RuleField::app;
    draft.op = RuleOperator::equals;
    draft.value = " com.a ";
    m->setDraft(draft);
    EXPECT_TRUE(m->state().valid);
    settle(*m, m->previewRuns() + 1);
    ASSERT_TRUE(m->state().preview);
    EXPECT_EQ(m->state().preview->matchCount, 1);
    EXPECT_EQ(m->state().preview->examples, std::vector<std::string>{"https://example.com/a"});
}

TEST_F(RuleEditorModelTest, ABurstOfEditsGivesOneRunWithTheLastEdit) {
    auto m = model({.pause = std::chrono::milliseconds(200), .compute = {}});
    m->load();
    settle(*m, 1);
    int before = m->previewRuns();
    DraftCondition draft = m->state().drafts.front();
    for (const char* value : {"~/a", "~/ab", "~/abc"}) {
        draft.value = value;
        m->setDraft(draft);
    }
    settle(*m, before + 1);
    EXPECT_EQ(m->previewRuns(), before + 1);
    EXPECT_EQ(m->result().second.front().value, "~/abc");
}

TEST_F(RuleEditorModelTest, AnOlderSlowerRunNeverReplacesANewerResult) {
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    std::promise<void> slowMayEnd;
    auto slowEnds = slowMayEnd.get_future().share();
    std::atomic<int> calls = 0;
    // Whether each run, once done, was told that a newer one had started (so it could stop).
    std::atomic<bool> slowSuperseded = false;
    std::atomic<bool> fastSuperseded = true;
    RuleEditorModel::Options options{
        .pause = std::chrono::milliseconds(0),
        .compute = [&](const RuleEditorModel::PreviewJob& job) {
            int call = calls++;
            if (call == 1) {
                slowEnds.wait();
                slowSuperseded = job.superseded();
            } else if (call == 2) {
                fastSuperseded = job.superseded();
            }
            RulePreview preview;
            preview.matchCount = static_cast<int>(job.conditions.front().value.size());
            return preview;
        }};
    Project project;
    ProjectRule rule;
    RuleEditorModel m(*database_, project, rule, {}, environment(pool), options);
    m.load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.state().preview.has_value(); }));

    DraftCondition draft = m.state().drafts.front();
    draft.value = "slow";
    m.setDraft(draft);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == 2; }));
    draft.value = "faster";
    m.setDraft(draft);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.state().preview->matchCount == 6; }));

    slowMayEnd.set_value();
    pool.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(m.state().preview->matchCount, 6);
    EXPECT_TRUE(slowSuperseded);
    EXPECT_FALSE(fastSuperseded);
}

// A run still scanning when the editor goes (the sheet closed) is told so, and stops at its next
// segment rather than scanning the month out on the pool.
TEST_F(RuleEditorModelTest, AClosedEditorStopsItsPreviewRun) {
    QThreadPool pool;
    std::atomic<bool> running = false;
    std::atomic<bool> toldToStop = false;
    RuleEditorModel::Options options{
        .pause = std::chrono::milliseconds(0),
        .compute = [&](const RuleEditorModel::PreviewJob& job) {
            running = true;
            // A hang guard only: an editor that never says so leaves this run at its deadline.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!job.superseded() && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            toldToStop = job.superseded();
            return RulePreview{};
        }};
    auto m = std::make_unique<RuleEditorModel>(*database_, Project{}, ProjectRule{},
                                               std::vector<RuleCondition>{}, environment(pool),
                                               options);
    m->load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return running.load(); }));
    m.reset();
    pool.waitForDone();
    EXPECT_TRUE(toldToStop);
}

// Patterns are compiled and tried on the pool, never on the GUI thread: until its check is in,
// a pattern cannot be saved; a slow one may be, with its warning; a long one may not.
TEST_F(RuleEditorModelTest, PatternsAreCheckedOnThePool) {
    auto m = model({.pause = std::chrono::milliseconds(0), .compute = {}});
    const std::string id = m->state().drafts.front().id;
    pool_.hold();
    DraftCondition draft = m->state().drafts.front();
    draft.field = RuleField::windowTitle;
    draft.op = RuleOperator::matchesRegex;
    draft.value = "(.|.)+x";
    m->setDraft(draft);
    QCoreApplication::processEvents();
    EXPECT_FALSE(m->patternsChecked());
    EXPECT_FALSE(m->state().valid);
    EXPECT_TRUE(m->state().patterns.empty());
    pool_.release();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        pool_.settle();
        return m->patternsChecked();
    }));
    EXPECT_EQ(m->state().patterns.at(id),
              (PatternNote{"(.|.)+x", {.error = std::nullopt, .slow = true}}));
    EXPECT_TRUE(m->state().valid);

    // While a newer pattern is checked the note of the older one stays, for the lines not to
    // blink, but Save waits.
    pool_.hold();
    draft.value = std::string(1001, 'a');
    m->setDraft(draft);
    EXPECT_EQ(m->state().patterns.at(id).pattern, "(.|.)+x");
    EXPECT_FALSE(m->state().valid);
    pool_.release();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        pool_.settle();
        return m->patternsChecked();
    }));
    EXPECT_EQ(m->state().patterns.at(id).check.error,
              "The pattern is longer than 1000 characters.");
    EXPECT_FALSE(m->state().valid);

    // Another operator takes the note away.
    draft.op = RuleOperator::contains;
    m->setDraft(draft);
    EXPECT_TRUE(m->state().patterns.empty());
    EXPECT_TRUE(m->state().valid);
}

// A pattern the preview set aside on recent activity is flagged slow, though its own check,
// on subjects made up, found it quick; whichever of the two comes in last.
TEST_F(RuleEditorModelTest, APatternThePreviewSetAsideIsFlaggedSlow) {
    auto preview = [](const RuleEditorModel::PreviewJob&) {
        RulePreview seen;
        seen.setAside = {"ticket-\\d+"};
        return seen;
    };
    for (bool checkFirst : {true, false}) {
        auto m = model({.pause = std::chrono::milliseconds(0), .compute = preview});
        const std::string id = m->state().drafts.front().id;
        if (!checkFirst) m->load();
        DraftCondition draft = m->state().drafts.front();
        draft.field = RuleField::windowTitle;
        draft.op = RuleOperator::matchesRegex;
        draft.value = "ticket-\\d+";
        m->setDraft(draft);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            pool_.settle();
            return m->patternsChecked();
        }));
        if (checkFirst) m->load();
        settle(*m, 1);
        ASSERT_TRUE(m->state().preview) << checkFirst;
        EXPECT_EQ(m->state().patterns.at(id),
                  (PatternNote{"ticket-\\d+", {.error = std::nullopt, .slow = true}}))
            << checkFirst;
        EXPECT_TRUE(m->state().valid) << checkFirst;
    }
}

TEST_F(RuleEditorModelTest, RemovingNeedsTwoConditionsAndResultKeepsIdsAndOrder) {
    RuleCondition stored;
    stored.id = "kept";
    stored.field = RuleField::domain;
    stored.op = RuleOperator::equals;
    stored.value = "example.com";
    auto m = model({}, {stored});
    EXPECT_FALSE(m->state().canRemove);
    m->removeCondition("kept");
    EXPECT_EQ(m->state().drafts.size(), 1u);

    m->addCondition();
    EXPECT_TRUE(m->state().canRemove);
    EXPECT_FALSE(m->state().valid);  // the new condition has no value
    std::string added = m->state().drafts.back().id;
    EXPECT_NE(added, "kept");
    m->setMatchMode(RuleMatchMode::any);
    m->removeCondition(added);
    auto [rule, conditions] = m->result();
    EXPECT_EQ(rule.matchMode, RuleMatchMode::any);
    EXPECT_EQ(rule.id, "r");
    ASSERT_EQ(conditions.size(), 1u);
    EXPECT_EQ(conditions[0].id, "kept");
    EXPECT_EQ(conditions[0].ruleID, "r");
}

}  // namespace
}  // namespace kelto
