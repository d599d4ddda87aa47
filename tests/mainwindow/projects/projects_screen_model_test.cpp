/*
 * These tests drive ProjectsScreenModel through the fixture: each one stores projects and
 * activity, starts the model and settles before it reads the state. Holding the write pool freezes
 * an action after its first step, so a test can check the busy text and the past-activity flag.
 * Releasing the pool and settling again shows the selection, the error and the data the action
 * leaves. The cases cover tree building, which commits count as a change, period changes, failed
 * loads and refused writes, deletion, suggestions, re-apply notices, and completions that arrive
 * after the model is gone.
 */
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

#include "mainwindow/projects/projects_screen_fixture.h"
#include "projects/project_store.h"
#include "support/log_capture.h"

namespace kelto {
namespace {

using testing::ProjectsScreenFixture;

class ProjectsScreenModelTest : public ProjectsScreenFixture {};

// Names of the given top-level nodes only, in tree order; their children are not listed.
std::vector<std::string> names(const std::vector<ProjectNode>& nodes) {
    std::vector<std::string> out;
    for (const auto& n : nodes) out.push_back(n.project.name);
    return out;
}

TEST_F(ProjectsScreenModelTest, LoadsTheProjectsTheirTimeAndTheSuggestions) {
    addProject("a", "Alpha");
    addProject("b", "Beta", "a");
    addProject("old", "Old", std::nullopt, true);
    addProject("kid", "Kid of old", "old");  // active child of an archived parent
    work("s1", 1, 600, std::nullopt, "a");
    work("s2", 1, 300, std::nullopt, "b");
    // Kid's 120 seconds belong to the active tree, where Kid of old sits at the top level because
    // its parent is archived.
    work("s3", 1, 120, std::nullopt, "kid");
    // Two days of unassigned work in the same folder give the one suggestion, and unassigned time
    // totals 1000 + 1000 = 2000.
    work("u1", 1, 1000, "~/Code/site");
    work("u2", 2, 1000, "~/Code/site");
    auto& model = start();
    // Nothing has been fetched yet when start() returns.
    EXPECT_FALSE(model.state().data.isLoaded);
    settle();

    const auto& s = model.state();
    EXPECT_TRUE(s.data.isLoaded);
    EXPECT_EQ(names(s.activeTree), (std::vector<std::string>{"Alpha", "Kid of old"}));
    EXPECT_EQ(names(s.archivedTree), (std::vector<std::string>{"Old"}));
    // Alpha's 600 seconds plus its child Beta's 300 give 900.
    EXPECT_EQ(s.activeTree[0].totalSeconds, 900);
    EXPECT_EQ(s.archivedTree[0].totalSeconds, 0);  // its active child's time is not its own
    EXPECT_EQ(s.data.seconds.at(std::nullopt), 2000);
    ASSERT_EQ(s.data.suggestions.size(), 1u);
    EXPECT_EQ(s.data.suggestions[0].root, "~/Code/site");
}

TEST_F(ProjectsScreenModelTest, OnlyCommitsThatChangeTheValueDeliverOne) {
    addProject("a", "Alpha");
    auto& model = start();
    settle();
    // The spy is created after the first load, so it counts only the changes the commits below
    // cause.
    QSignalSpy changes(&model, &ProjectsScreenModel::changed);

    // A table the fetch does not read, then one it reads without changing what it returns.
    database->writer().write([](db::Connection& c) {
        c.exec("CREATE TABLE unrelated (x)");
        c.exec("INSERT INTO unrelated VALUES (1)");
    });
    database->writer().write([](db::Connection& c) {
        c.exec("UPDATE project SET name = name");
        Rollups::rebuildAll(c);
    });
    addProject("b", "Beta");
    settle();
    EXPECT_EQ(names(model.state().activeTree), (std::vector<std::string>{"Alpha", "Beta"}));
    // Only Beta's insert changes the fetched value, so exactly one change is delivered.
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(ProjectsScreenModelTest, AnotherPeriodKeepsTheSelectionAndTheOldTimesUntilItsValue) {
    addProject("a", "Alpha");
    work("today", 0, 600, std::nullopt, "a");
    // Seven days back lies outside the day period but inside the month period.
    work("lastweek", 7, 300, std::nullopt, "a");
    auto& model = start(Period::day);
    settle();
    model.select("a");
    EXPECT_EQ(model.state().activeTree[0].totalSeconds, 600);

    // With writes held, the month's fetch cannot run, so the selection and the old day total of
    // 600 stay as they were.
    writes.hold();
    model.setSelection({Period::month, now});
    EXPECT_EQ(model.state().selectedProjectID, "a");
    EXPECT_EQ(model.state().activeTree[0].totalSeconds, 600);
    writes.release();
    settle();
    // The month total is 600 from today plus 300 from a week ago.
    EXPECT_EQ(model.state().activeTree[0].totalSeconds, 900);
    ASSERT_TRUE(model.state().selectedProject);
    EXPECT_EQ(model.state().selectedProject->name, "Alpha");
}

TEST_F(ProjectsScreenModelTest, AFailedLoadShowsAnEmptyLoadedListAndLogs) {
    addProject("a", "Alpha");
    // The setting table is moved away, so the model's read fails.
    database->writer().write([](db::Connection& c) { c.exec("ALTER TABLE setting RENAME TO x"); });
    testing::LogCapture log("database");
    auto& model = start();
    model.select("a");
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.state().data.isLoaded; }, 10000));
    // A failed load still counts as loaded, with empty data. It sets no error message; the failure
    // shows only in the log.
    EXPECT_EQ(model.state().data, (ProjectsData{{}, {}, {}, true}));
    EXPECT_FALSE(model.state().errorMessage);
    EXPECT_FALSE(model.state().selectedProject);
    EXPECT_EQ(model.state().selectedProjectID, "a");  // kept for a later value
    EXPECT_NE(log.text().find("[error] Could not load the projects:"), std::string::npos)
        << log.text();
}

// Each action's busy text while its write is held, whether it counts as a walk over past
// activity then, and its selection, busy text and error after it ends, on success and with the
// store refusing through a trigger.
TEST_F(ProjectsScreenModelTest, ActionsSetSelectionBusyTextAndErrorsAsTheirStateRowSays) {
    struct Case {
        const char* name;
        // The trigger that makes the action fail: event and table.
        const char* event;
        const char* table;
        std::function<void(ProjectsScreenModel&)> act;
        std::optional<QString> busyWhileHeld;
        // Re-applies the rules to past activity.
        bool walks;
        // Selection after success ("new": the project created last); a failure keeps "a".
        std::optional<std::string> selectedAfter;
    };
    const Case cases[] = {
        {"create", "INSERT", "project",
         [](auto& m) { m.create({"New", "#0090FF", std::nullopt, std::nullopt}); }, std::nullopt,
         false, "new"},
        {"rename", "UPDATE", "project",
         [](auto& m) { m.update(*m.state().selectedProject, {"Renamed", "#E85D04", "leaf", {}}); },
         std::nullopt, false, "a"},
        {"archive", "UPDATE", "project",
         [](auto& m) { m.toggleArchived(*m.state().selectedProject); }, std::nullopt, true, "a"},
        {"move", "UPDATE", "project",
         [](auto& m) { m.update(*m.state().selectedProject, {"Alpha", "#0090FF", {}, "b"}); },
         std::nullopt, true, "a"},
        {"delete", "UPDATE", "project",
         [](auto& m) {
             m.requestDelete(*m.state().selectedProject);
             m.confirmDelete();
         },
         std::nullopt, false, std::nullopt},
        // Handed the suggestion in the state, which the busy text replaces.
        {"accept", "INSERT", "project",
         [](auto& m) { m.accept(m.state().data.suggestions.front()); },
         QString::fromUtf8("Creating \u2068site\u2069…"), true, "new"},
        {"dismiss", "INSERT", "setting",
         [](auto& m) { m.dismiss(m.state().data.suggestions.front()); }, std::nullopt, false,
         "a"},
    };
    // Each case runs twice, once succeeding and once against a refusing trigger. TearDown and then
    // SetUp give every run a fresh file, model and pool.
    for (const auto& c : cases) {
        for (bool fails : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fails ? " refused" : ""));
            TearDown();
            SetUp();
            addProject("a", "Alpha");
            addProject("b", "Beta");
            work("u1", 1, 1000, "~/Code/site");
            work("u2", 2, 1000, "~/Code/site");
            // The message carries markup, an ampersand and quotes, so the check below shows that
            // errorMessage keeps it exactly as raised.
            if (fails) refuse(c.event, c.table, "refused: <b>disk</b> & \"more\"");
            auto& model = start();
            settle();
            model.select("a");

            // While writes are held the action has only started: its busy text and the
            // past-activity flag are set, and nothing has been stored.
            writes.hold();
            c.act(model);
            EXPECT_EQ(model.state().busyMessage, c.busyWhileHeld);
            EXPECT_EQ(pastActivity.state().updating(), c.walks);
            writes.release();
            settle();
            // For walking actions the re-apply may still be running after settle(), so the test
            // also waits for the past-activity flag to clear.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !pastActivity.state().updating(); }, 10000));

            const auto& s = model.state();
            EXPECT_FALSE(s.busyMessage);
            EXPECT_FALSE(s.projectToDelete);
            if (fails) {
                EXPECT_EQ(s.errorMessage, "refused: <b>disk</b> & \"more\"");
                EXPECT_EQ(s.selectedProjectID, "a");
                // A refused action leaves the selection on a and sets the error message.
                continue;
            }
            EXPECT_FALSE(s.errorMessage);
            // A new project's id is not known ahead, so it is checked as not being a and by its
            // name: site for the accepted suggestion, New for create.
            if (c.selectedAfter == "new") {
                ASSERT_TRUE(s.selectedProject);
                EXPECT_NE(s.selectedProject->id, "a");
                EXPECT_EQ(s.selectedProject->name, std::string(c.name) == "accept" ? "site" : "New");
            } else {
                EXPECT_EQ(s.selectedProjectID, c.selectedAfter);
            }
        }
    }
}

TEST_F(ProjectsScreenModelTest, DeletingWhileASaveRunsDeletesTheSubtreeAfterTheSave) {
    addProject("a", "Alpha");
    addProject("a1", "Alpha one", "a");
    addProject("b", "Beta");
    auto& model = start();
    settle();
    model.select("a");
    writes.hold();
    // The archive's write is held, so the delete is asked for and confirmed while that save is
    // still queued.
    model.toggleArchived(*model.state().selectedProject);
    model.requestDelete(*model.state().selectedProject);
    EXPECT_TRUE(model.state().projectToDelete);
    model.confirmDelete();
    // Confirming clears the pending delete at once, before any write has run.
    EXPECT_FALSE(model.state().projectToDelete);
    writes.release();
    settle();
    const auto& s = model.state();
    EXPECT_FALSE(s.errorMessage);
    EXPECT_FALSE(s.busyMessage);
    // The deleted project was the selected one, so nothing is selected afterwards.
    EXPECT_FALSE(s.selectedProjectID);
    EXPECT_EQ(names(s.activeTree), std::vector<std::string>{"Beta"});
    EXPECT_TRUE(s.archivedTree.empty());
    // Deleting a also removed its child a1.
    EXPECT_FALSE(storedProject("a1"));
}

TEST_F(ProjectsScreenModelTest, CancellingTheConfirmationDeletesNothing) {
    addProject("a", "Alpha");
    auto& model = start();
    settle();
    model.requestDelete(model.state().data.projects[0]);
    model.cancelDelete();
    model.confirmDelete();  // a late answer of the closed dialog
    settle();
    // cancelDelete dropped the pending project, so the late confirm finds nothing to delete.
    EXPECT_TRUE(storedProject("a"));
}

// Accepting a suggestion and archiving a project re-apply the rules to all activity, as a rule's
// edit does: where a runaway rule first left a segment undecided, each ends with the notice,
// also when the user has left the screen before the end.
TEST_F(ProjectsScreenModelTest, AReapplyThatLeftASegmentUndecidedEndsWithANotice) {
    const std::pair<const char*, std::function<void(ProjectsScreenModel&)>> cases[] = {
        {"accept", [](auto& m) { m.accept(m.state().data.suggestions.front()); }},
        {"archive", [](auto& m) { m.toggleArchived(m.state().data.projects.at(1)); }},
    };
    // Each action runs once with the screen kept and once with the model dropped while its write
    // is held.
    for (const auto& [name, act] : cases) for (bool screenGone : {false, true}) {
        SCOPED_TRACE(std::string(name) + (screenGone ? ", screen gone" : ""));
        TearDown();
        SetUp();
        while (!pastActivity.state().notices.empty()) pastActivity.dismissNotice();
        addProject("slow", "Slow");
        addProject("b", "Beta");
        ProjectRule rule;
        rule.id = "runaway";
        rule.projectID = "slow";
        rule.priority = -1;
        RuleCondition pattern;
        pattern.id = "runaway.c";
        pattern.field = RuleField::windowTitle;
        pattern.op = RuleOperator::matchesRegex;
        pattern.value = "(.|.)+x";
        ProjectStore(*database).saveRule(rule, {pattern});
        work("u1", 1, 1000, "~/Code/site");
        work("u2", 2, 1000, "~/Code/site");
        // An unassigned one-minute segment whose title, set below, is an x and then 5000 a's; the
        // expected notice counts it as the single undecided segment.
        work("long", 3, 60);
        database->writer().write([](db::Connection& c) {
            db::execute(c, "UPDATE activity_segment SET window_title = ? WHERE id = 'long'",
                        "x" + std::string(5000, 'a'));
        });
        auto& model = start();
        settle();
        writes.hold();
        act(model);
        EXPECT_TRUE(pastActivity.state().updating());
        // Dropping the fixture's model while the write is held leaves the re-apply to finish with
        // no screen behind it.
        if (screenGone) this->model.reset();
        writes.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pastActivity.state().updating(); }, 10000));
        const auto& notices = pastActivity.state().notices;
        ASSERT_EQ(notices.size(), 1u);
        // Only the part naming the project and the segment count is matched, because the rule's
        // description comes first in the notice.
        EXPECT_NE(notices[0].indexOf(QStringLiteral(
                      "\u201C\u2068Slow\u2069\u201D could not be decided on 1 segment:")),
                  -1)
            << notices[0].toStdString();
    }
}

TEST_F(ProjectsScreenModelTest, ACompletionAfterTheScreenIsGoneDoesNothing) {
    addProject("a", "Alpha");
    start();
    settle();
    writes.hold();
    model->create({"Late", "#0090FF", std::nullopt, std::nullopt});
    // A suggestion built by hand for the folder ~/x; the project created from it is named x.
    model->accept({"~/x", 3600, 2});
    // Both writes are still queued when the model goes, and the check below finds that both commit
    // anyway.
    model.reset();
    writes.release();
    writes.settle();
    const auto names = database->pool().read([](db::Connection& c) {
        return db::fetchAll<std::string>(c, "SELECT name FROM project ORDER BY name");
    });
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Late", "x"}));
}

TEST_F(ProjectsScreenModelTest, TheEditorFollowsTheDataWhileOpen) {
    addProject("a", "Alpha");
    auto& model = start();
    settle();
    // Asking for a new project under a titles the editor as a sub-project editor.
    model.openEditor(NewProjectRequest{"a"});
    ASSERT_TRUE(model.state().editorSetup);
    EXPECT_EQ(model.state().editorSetup->title, "New Sub-project");
    addProject("b", "Beta");
    settle();
    // Beta, stored while the editor is open, reaches its parent choices, which grow to two.
    EXPECT_EQ(model.state().editorSetup->parentChoices.size(), 2u);
    model.closeEditor();
    EXPECT_FALSE(model.state().editorSetup);
}

}  // namespace
}  // namespace kelto
