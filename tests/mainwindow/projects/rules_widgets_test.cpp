/*
 * Drives the real rule widgets against a database set up by ProjectDetailFixture: the condition
 * row, the rule editor sheet, the rules section of a project's detail view, and the rule order
 * sheet. Background work runs on a pool, and waitFor settles that pool while it polls, so results
 * are checked only after waitFor returns. storedRule writes app rules through the store.
 * paneInputs builds the detail view's inputs around one shared PastActivityUpdates. Dialogs are
 * answered through DialogPresenter. The tests cover what a row shows, when Save is allowed, how
 * switching a rule on asks how far back to reassign activity, and that reorders go through the
 * store.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "mainwindow/projects/condition_row.h"
#include "mainwindow/projects/project_detail_view.h"
#include "mainwindow/projects/project_rules_section.h"
#include "mainwindow/projects/rule_editor_model.h"
#include "mainwindow/projects/rule_editor_sheet.h"
#include "mainwindow/projects/rule_order_model.h"
#include "mainwindow/projects/rule_order_sheet.h"
#include "mainwindow/projects/rule_presentation.h"
#include "project_detail_fixture.h"
#include "shell/kit/dialog_presenter.h"
#include "shell/kit/elided_lines_label.h"
#include "shell/past_activity_updates.h"

namespace kelto::testing {
namespace {

// An app as the app picker lists it: only its id and name count.
TrackedApp namedApp(std::string id, std::string name) {
    // Every other TrackedApp member keeps its default value.
    TrackedApp app;
    app.id = std::move(id);
    app.name = std::move(name);
    return app;
}

// Adds helpers to the project-detail fixture for stored rules, pane inputs and waiting on the
// background pool.
class RulesWidgetsTest : public ProjectDetailFixture {
protected:
    // Saves an app-equals rule whose ids come from the app, e.g. "rule-com.a" with condition
    // "rule-com.a.c", so two rules need different apps. Returns the rule the store hands back,
    // which later calls such as setRuleEnabled are given.
    ProjectRule storedRule(const Project& owner, const std::string& app, double priority) {
        ProjectRule rule;
        rule.id = "rule-" + app;
        rule.projectID = owner.id;
        rule.priority = priority;
        RuleCondition condition;
        condition.id = rule.id + ".c";
        condition.field = RuleField::app;
        condition.op = RuleOperator::equals;
        condition.value = app;
        return store->saveRule(rule, {condition});
    }
    // The inputs of a project's detail, as the projects screen hands them.
    ProjectPaneInputs paneInputs(const Project& shown,
                                 std::function<void(const std::string&)> onError) {
        ProjectPaneInputs inputs;
        inputs.database = database.get();
        inputs.environment = environment();
        inputs.project = shown;
        inputs.allProjects = allProjects();
        // A week-long selection built around the fixture's now.
        inputs.selection = {Period::week, now};
        inputs.onError = std::move(onError);
        // Points at the test's own PastActivityUpdates so that a test can watch its changed
        // signal.
        inputs.pastActivity = &pastActivity;
        return inputs;
    }
    // Kept as a member so it outlives every detail view that a test builds from paneInputs.
    PastActivityUpdates pastActivity;
    template <class Done>
    void waitFor(Done done) {
        // Settles the pool before each poll so queued work finishes and posts its results. Because
        // ASSERT_TRUE returns only from waitFor, the calling test carries on after a timeout.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            pool.settle();
            return done();
        }));
    }
};

TEST_F(RulesWidgetsTest, ConditionRowShowsAppsUnknownIdsPatternErrorsAndHomeFolders) {
    ConditionRow row;
    std::vector<DraftCondition> edits;
    QObject::connect(&row, &ConditionRow::edited,
                     [&](const DraftCondition& d) { edits.push_back(d); });
    const TrackedApp editor = namedApp("org.editor", "Editor");

    // An app condition whose id is not in the picker's list of apps.
    DraftCondition app{.id = "a",
                       .field = RuleField::app,
                       .op = RuleOperator::equals,
                       .value = "com.gone",
                       .createdAt = {}};
    // With the third argument false, the remove button is disabled, as the next line checks.
    row.setInputs(app, {editor}, false);
    EXPECT_FALSE(row.removeButton()->isEnabled());
    ASSERT_EQ(row.appPicker()->count(), 3);  // "Choose an app", Editor, the unknown id
    // The unknown id is listed and selected as its raw text rather than dropped.
    EXPECT_EQ(row.appPicker()->currentText(), "com.gone");
    // Once the list knows the id, it stays a single entry, still 3 items, now shown by its name.
    row.setInputs(app, {editor, namedApp("com.gone", "Gone")}, true);
    EXPECT_EQ(row.appPicker()->count(), 3);
    EXPECT_EQ(row.appPicker()->currentText(), "Gone");
    EXPECT_TRUE(edits.empty());  // showing what the editor holds is no edit

    DraftCondition pattern{.id = "p",
                           .field = RuleField::windowTitle,
                           .op = RuleOperator::matchesRegex,
                           .value = "(",
                           .createdAt = {}};
    // The note pairs the pattern text with the result of RuleSet::checkPattern; the row shows its
    // error only while the operator is matchesRegex.
    const PatternNote invalid{"(", RuleSet::checkPattern("(")};
    row.setInputs(pattern, {}, true, &invalid);
    EXPECT_FALSE(row.errorLine()->isHidden());
    EXPECT_EQ(row.errorLine()->text(), "Missing closing parenthesis at offset 1.");
    EXPECT_TRUE(row.slowLine()->isHidden());
    // The lists follow the field and the error line the pattern, shown again and again.
    auto operatorCount = [](RuleField field) {
        return static_cast<int>(RulePresentation::operators(field).size());
    };
    EXPECT_EQ(row.operatorPicker()->count(), operatorCount(RuleField::windowTitle));
    // Switching to contains hides the error although the same note is passed, and switching back
    // shows it again.
    pattern.op = RuleOperator::contains;
    row.setInputs(pattern, {}, true, &invalid);
    EXPECT_TRUE(row.errorLine()->isHidden());
    pattern.op = RuleOperator::matchesRegex;
    row.setInputs(pattern, {}, true, &invalid);
    EXPECT_FALSE(row.errorLine()->isHidden());
    // A slow pattern has a line of its own; a pattern never checked has none.
    pattern.value = "(.|.)+x";
    // A note with no error but slow set shows the slow line instead of the error line.
    const PatternNote slow{"(.|.)+x", {.error = std::nullopt, .slow = true}};
    row.setInputs(pattern, {}, true, &slow);
    EXPECT_TRUE(row.errorLine()->isHidden());
    EXPECT_FALSE(row.slowLine()->isHidden());
    EXPECT_EQ(row.slowLine()->text(), "This pattern is too slow to match reliably.");
    // No note at all hides the slow line again.
    row.setInputs(pattern, {}, true);
    EXPECT_TRUE(row.slowLine()->isHidden());
    // Back to the app condition: the operator list shrinks to app's, and the unknown id shows
    // again because this list no longer names it.
    row.setInputs(app, {editor}, true);
    EXPECT_EQ(row.operatorPicker()->count(), operatorCount(RuleField::app));
    EXPECT_EQ(row.appPicker()->currentText(), "com.gone");

    DraftCondition path{.id = "f",
                        .field = RuleField::path,
                        .op = RuleOperator::isUnder,
                        .value = {},
                        .createdAt = {}};
    row.setInputs(path, {}, true);
    // Replaces the folder dialog with one that answers at once with a path under home that ends in
    // a slash.
    row.setFolderChooser([](QWidget*, std::function<void(QString)> chosen) {
        chosen(QDir::homePath() + "/Code/acme/");
    });
    row.chooseButton()->click();
    // Choosing a folder is the only edit in this test; the home prefix became "~" and the trailing
    // slash is gone.
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits.back().value, "~/Code/acme");
}

TEST_F(RulesWidgetsTest, TheEditorSavesOnlyAValidRuleAndCancelHandsNothingOver) {
    const Project acme = project("Acme");
    ProjectRule rule;
    rule.id = "new";
    rule.projectID = acme.id;
    int saves = 0;
    std::vector<RuleCondition> saved;
    // A new rule with no stored conditions; the save callback counts calls and keeps the
    // conditions it is handed.
    RuleEditorSheet sheet(*database, acme, rule, {},
                          [&](const ProjectRule&, const std::vector<RuleCondition>& conditions) {
                              ++saves;
                              saved = conditions;
                          },
                          environment());
    sheet.show();
    // The sheet opens with one blank row, which can neither be removed nor saved.
    ASSERT_EQ(sheet.rows().size(), 1u);
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    EXPECT_FALSE(sheet.rows()[0]->removeButton()->isEnabled());

    // The typed value has a leading space that the saved value below no longer has; the tab moves
    // focus out of the field.
    QTest::keyClicks(sheet.rows()[0]->valueField(), " ~/Code/acme\t");
    EXPECT_TRUE(sheet.saveButton()->isEnabled());
    sheet.addButton()->click();
    ASSERT_EQ(sheet.rows().size(), 2u);
    EXPECT_TRUE(sheet.rows()[0]->removeButton()->isEnabled());
    EXPECT_FALSE(sheet.saveButton()->isEnabled());  // the new condition is blank
    // Removing the blank second row makes the rule savable again.
    sheet.rows()[1]->removeButton()->click();
    ASSERT_EQ(sheet.rows().size(), 1u);

    sheet.saveButton()->click();
    EXPECT_EQ(saves, 1);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].value, "~/Code/acme");
    // Saving also closes the sheet.
    EXPECT_FALSE(sheet.isVisible());

    RuleEditorSheet cancelled(*database, acme, rule, {}, [&](auto&&, auto&&) { ++saves; },
                              environment());
    cancelled.show();
    QTest::keyClicks(cancelled.rows()[0]->valueField(), "x");
    // Escape closes the sheet without calling save, so the count stays at 1.
    QTest::keyClick(&cancelled, Qt::Key_Escape);
    EXPECT_FALSE(cancelled.isVisible());
    EXPECT_EQ(saves, 1);
}

// Patterns are checked on the pool: Save waits for the check, a slow pattern may be saved with
// its warning, and one longer than 1000 characters is refused with its error line.
TEST_F(RulesWidgetsTest, TheEditorSaysWhenAPatternIsTooSlowOrTooLong) {
    const Project acme = project("Acme");
    ProjectRule rule;
    rule.id = "new";
    rule.projectID = acme.id;
    RuleCondition stored;
    stored.id = "c";
    stored.field = RuleField::windowTitle;
    stored.op = RuleOperator::matchesRegex;
    stored.value = "ticket-\\d+";
    RuleEditorSheet sheet(*database, acme, rule, {stored}, [](auto&&, auto&&) {}, environment());
    sheet.show();
    ConditionRow* row = sheet.rows().at(0);
    // The stored pattern is checked on the pool first, and Save stays off until that check is in.
    waitFor([&] { return sheet.saveButton()->isEnabled(); });

    // Selecting all before typing replaces the old pattern instead of appending to it.
    row->valueField()->selectAll();
    QTest::keyClicks(row->valueField(), "(.|.)+x");
    waitFor([&] { return sheet.model().patternsChecked(); });
    EXPECT_FALSE(row->slowLine()->isHidden());
    EXPECT_TRUE(row->errorLine()->isHidden());
    // A pattern that is only slow may still be saved.
    EXPECT_TRUE(sheet.saveButton()->isEnabled());

    row->valueField()->setText(QString(1001, 'a'));
    // setText does not emit textEdited, so the signal is sent by hand to reach the sheet the way
    // typing would.
    emit row->valueField()->textEdited(row->valueField()->text());
    EXPECT_FALSE(sheet.saveButton()->isEnabled());  // not before its check is in
    waitFor([&] { return sheet.model().patternsChecked(); });
    EXPECT_TRUE(row->slowLine()->isHidden());
    // 1001 characters, one past the limit that the message names.
    EXPECT_EQ(row->errorLine()->text(), "The pattern is longer than 1000 characters.");
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
}

TEST_F(RulesWidgetsTest, ASwitchedRuleAsksAboutPastActivityAndTheWalkClearsTheBusyText) {
    const Project acme = project("Acme");
    storedRule(acme, "com.a", 1);
    std::vector<bool> busy;
    // Records updating() on each change, so [true, false] means one update started and then
    // finished.
    QObject::connect(&pastActivity, &PastActivityUpdates::changed, &pastActivity,
                     [&] { busy.push_back(pastActivity.state().updating()); });
    ProjectDetailView pane(paneInputs(acme, [](const std::string&) {}));
    pane.show();
    settle(pane.model());
    auto rows = pane.rules()->rows();
    ASSERT_EQ(rows.size(), 1u);
    // The empty-state text is hidden while the project has a rule.
    EXPECT_TRUE(pane.rules()->emptyText()->isHidden());

    rows[0]->enabledSwitch()->click();
    waitFor([] { return !kit::DialogPresenter::openDialogs().empty(); });
    // Picks the answer by the text of its button.
    ASSERT_TRUE(kit::DialogPresenter::answer(QStringLiteral("Last 7 Days")));
    waitFor([&] { return busy.size() == 2; });
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
}

TEST_F(RulesWidgetsTest, AFailedSwitchShowsTheStoredValueAndTheError) {
    const Project acme = project("Acme");
    storedRule(acme, "com.a", 1);
    // The trigger aborts every update of project_rule, so the write behind the switch fails.
    database->writer().write([](db::Connection& c) {
        c.exec("CREATE TRIGGER refuse BEFORE UPDATE ON project_rule BEGIN SELECT RAISE(ABORT, "
               "'switching is refused'); END");
    });
    std::vector<std::string> errors;
    ProjectDetailView pane(
        paneInputs(acme, [&](const std::string& text) { errors.push_back(text); }));
    settle(pane.model());
    auto* toggle = pane.rules()->rows().at(0)->enabledSwitch();
    ASSERT_TRUE(toggle->isChecked());
    toggle->click();
    // The failure reaches the pane's onError, and the database's message is kept in its text.
    waitFor([&] { return !errors.empty(); });
    EXPECT_NE(errors[0].find("switching is refused"), std::string::npos);
    // The switch goes back to the stored on state, and no past-activity question was asked.
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(kit::DialogPresenter::openDialogs().empty());
}

TEST_F(RulesWidgetsTest, ADropIsAMoveThroughTheStoreNotALocalReorder) {
    const Project acme = project("Acme");
    storedRule(acme, "com.a", 1);
    storedRule(acme, "com.b", 2);
    RuleOrderSheet sheet(*database, environment());
    sheet.show();
    waitFor([&] { return sheet.list()->model()->rowCount() == 2; });
    auto* rows = sheet.list()->model();
    // Mime data that drags the second row.
    QMimeData* data = rows->mimeData({rows->index(1, 0)});
    // The view must not take the row out itself: the model answers that nothing moved here.
    EXPECT_FALSE(rows->dropMimeData(data, Qt::MoveAction, 0, 0, {}));
    // mimeData returns a new object that the caller owns, so it is deleted here.
    delete data;
    // Straight after the drop the list is unchanged, with com.a still first.
    EXPECT_EQ(rows->index(0, 0).data().toString().contains("com.a"), true);
    // Once the store's move is done and the model is no longer busy, com.b comes first.
    waitFor([&] { return !sheet.model().state().busy; });
    EXPECT_TRUE(rows->index(0, 0).data().toString().contains("com.b"));
}

TEST_F(RulesWidgetsTest, TheAppPickerShowsNamesAsTheyAre) {
    ConditionRow row;
    DraftCondition app{.id = "a",
                       .field = RuleField::app,
                       .op = RuleOperator::equals,
                       .value = "org.tools",
                       .createdAt = {}};
    // The ampersand in the name survives into the shown text.
    row.setInputs(app, {namedApp("org.tools", "Tools & Utilities")}, true);
    EXPECT_EQ(row.appPicker()->currentText(), "Tools & Utilities");
}

TEST_F(RulesWidgetsTest, EachAnswerAboutPastActivityReachesBackAsFarAsItSays) {
    const Project acme = project("Acme");
    const ProjectRule rule = storedRule(acme, "com.a", 1);
    add({segment("today", "com.a", at(5, 15, 9), 600, std::nullopt),
         segment("tenDaysAgo", "com.a", at(5, 5, 9), 600, std::nullopt),
         segment("twoMonthsAgo", "com.a", at(3, 15, 9), 600, std::nullopt)});
    using S = std::set<std::string>;
    // Each answer is paired with the segments it should assign, and Only New Activity assigns none
    // of them.
    const std::pair<const char*, S> cases[] = {
        {"Only New Activity", {}},
        {"Last 7 Days", {"today"}},
        {"Last 30 Days", {"today", "tenDaysAgo"}},
        {"All History", {"today", "tenDaysAgo", "twoMonthsAgo"}},
    };
    for (const auto& [answer, assigned] : cases) {
        SCOPED_TRACE(answer);
        // Each round starts from the same state: the rule off, every segment unassigned, and a new
        // pane.
        store->setRuleEnabled(rule, false);
        database->writer().write([](db::Connection& c) {
            c.exec("UPDATE activity_segment SET project_id = NULL, rule_id = NULL");
        });
        std::vector<bool> busy;
        const auto recording =
            QObject::connect(&pastActivity, &PastActivityUpdates::changed, &pastActivity,
                             [&] { busy.push_back(pastActivity.state().updating()); });
        ProjectDetailView pane(paneInputs(acme, [](const std::string&) {}));
        pane.show();
        settle(pane.model());
        ASSERT_EQ(pane.rules()->rows().size(), 1u);
        ASSERT_FALSE(pane.rules()->rows()[0]->enabledSwitch()->isChecked());
        pane.rules()->rows()[0]->enabledSwitch()->click();
        waitFor([] { return !kit::DialogPresenter::openDialogs().empty(); });
        ASSERT_TRUE(kit::DialogPresenter::answer(QString::fromUtf8(answer)));
        // Only an answer that reaches back starts an update, so busy stays empty otherwise, as
        // checked below.
        if (!assigned.empty()) waitFor([&] { return busy.size() == 2; });
        pool.settle();
        const auto ids = database->pool().read([](db::Connection& c) {
            return db::fetchAll<std::string>(c, "SELECT id FROM activity_segment WHERE project_id IS NOT NULL");
        });
        const S stored(ids.begin(), ids.end());
        EXPECT_EQ(stored, assigned);
        EXPECT_EQ(busy.empty(), assigned.empty());
        // Disconnects so that only the next round's lambda records, since busy is local to this
        // round.
        QObject::disconnect(recording);
    }
}

TEST_F(RulesWidgetsTest, ALongRulesSummaryStopsAfterTwoLinesWithAnEllipsis) {
    ProjectRuleRow row;
    ProjectRule rule;
    rule.enabled = true;
    row.resize(420, 200);
    row.show();
    QString longSummary;
    // 40 repeats, far more than two lines hold at this width.
    for (int i = 0; i < 40; ++i) longSummary += QStringLiteral("Window title contains word%1 or ").arg(i);
    const struct {
        const char* what;
        QString summary;
        int lines;
        bool cut;
    } cases[] = {
        {"short", "App is Mail", 1, false},
        {"long", longSummary, 2, true},
        {"one unbroken run", QString(400, u'x'), 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        row.render(rule, c.summary);
        QCoreApplication::processEvents();
        auto* summary = row.summary();
        // The label holds the lines it laid out, joined by newlines.
        const QStringList lines = summary->text().split(u'\n');
        EXPECT_EQ(lines.size(), c.lines);
        EXPECT_EQ(summary->isElided(), c.cut);
        // 0x2026 is the horizontal ellipsis, which ends the last line only when the text was cut.
        EXPECT_EQ(lines.back().endsWith(QChar(0x2026)), c.cut);
        const QFontMetrics metrics(summary->font());
        // No line may be wider than the label's contents, including the 400-character run with no
        // spaces.
        for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), summary->contentsRect().width());
        EXPECT_GE(summary->height(), c.lines * metrics.lineSpacing());
        // The tooltip has text only when the summary was cut.
        EXPECT_EQ(summary->toolTip().isEmpty(), !c.cut);
    }
}

TEST_F(RulesWidgetsTest, TheOrderSheetsRowsFitItsWidthAndTakeDropsOnlyBetweenThem) {
    const Project acme = project("Acme");
    storedRule(acme, "com.a", 1);
    // A 2000-character app id gives one very long row to fit, and that rule is also switched off.
    ProjectRule off = storedRule(acme, std::string(2000, 'b'), 2);
    store->setRuleEnabled(off, false);
    RuleOrderSheet sheet(*database, environment());
    sheet.show();
    waitFor([&] { return sheet.list()->model()->rowCount() == 2; });
    QListView* list = sheet.list();
    auto* rows = list->model();
    for (int i = 0; i < rows->rowCount(); ++i) {
        const QModelIndex row = rows->index(i, 0);
        EXPECT_LE(list->visualRect(row).right(), list->viewport()->width()) << i;
        // Rows refuse drops onto themselves while the root accepts them, so a drop can land only
        // between rows.
        EXPECT_FALSE(rows->flags(row) & Qt::ItemIsDropEnabled) << i;
        EXPECT_TRUE(rows->flags(row) & Qt::ItemIsDragEnabled) << i;
    }
    EXPECT_TRUE(rows->flags(QModelIndex()) & Qt::ItemIsDropEnabled);
    // No horizontal scrolling, so each row is fitted to the viewport's width.
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
}

}  // namespace
}  // namespace kelto::testing
