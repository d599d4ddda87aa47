/*
 * These tests put a real ProjectsScreen on screen over the fixture's database and click, type and
 * answer dialogs as a user would; the last test does the same inside a MainWindowView.
 * settleScreen waits through the screen's own model, because the fixture's model pointer is not
 * used here. TearDown answers every open dialog before the screen goes, and only then runs the
 * fixture's teardown. A FakePane stands in for the detail pane and records the inputs the screen
 * hands it. The tests cover which rows take a selection, the suggestion buttons, the editor sheet,
 * colour conversion, and a rule re-apply that outlives its screen.
 */
#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QInputMethodEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include "mainwindow/main_window_view.h"
#include "mainwindow/past_activity_status.h"
#include "mainwindow/projects/project_detail_view.h"
#include "mainwindow/projects/project_editor_sheet.h"
#include "mainwindow/projects/project_list_model.h"
#include "mainwindow/projects/project_list_view.h"
#include "mainwindow/projects/projects_screen.h"
#include "mainwindow/projects/projects_screen_fixture.h"
#include "mainwindow/projects/project_rules_section.h"
#include "mainwindow/projects/suggestion_row.h"
#include "platform/fake/fake_user_defaults.h"
#include "platform/fake/fake_workspace.h"
#include "projects/project_store.h"
#include "shell/kit/content_unavailable.h"
#include "shell/kit/dialog_presenter.h"
#include "shell/kit/preferences.h"

namespace kelto {
namespace {

// A pane that records what the screen hands it.
class FakePane : public ProjectPane {
public:
    // Keeps the inputs it was built with; updates counts only the later setInputs calls.
    explicit FakePane(const ProjectPaneInputs& in, QWidget* parent) : ProjectPane(parent), inputs(in) {}
    void setInputs(const ProjectPaneInputs& in) override {
        inputs = in;
        ++updates;
    }
    ProjectPaneInputs inputs;
    int updates = 0;
};

class ProjectsScreenTest : public testing::ProjectsScreenFixture {
protected:
    // The screen is shown at a fixed size and waited on until it is exposed and loaded, because
    // clicks aim at visual rectangles that need a laid-out tree.
    ProjectsScreen& open() {
        screen = std::make_unique<ProjectsScreen>(*database, pastActivity, environment(),
                                                  PeriodSelection{Period::week, now});
        screen->resize(1100, 720);
        screen->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        settleScreen();
        return *screen;
    }
    // The same wait as the fixture's settle(), compared through the screen's model, since the
    // fixture's own model is null in these tests.
    void settleScreen() {
        writes.settle();
        const auto& m = screen->model();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto days = m.state().selection.dayRange(calendar);
                return m.state().data == database->pool().read([&](db::Connection& c) {
                    return ProjectsScreenModel::read(c, days, now);
                });
            },
            10000));
    }
    void TearDown() override {
        // Keeps answering no for as long as answer reports a dialog it could close, so no dialog
        // outlives the screen or leaks into the next test.
        while (kit::DialogPresenter::answer(false)) {}
        screen.reset();
        ProjectsScreenFixture::TearDown();
    }
    QTreeView* tree() { return screen->list()->tree(); }
    ProjectListModel* rows() { return screen->list()->listModel(); }

    std::unique_ptr<ProjectsScreen> screen;
};

TEST_F(ProjectsScreenTest, TheListSelectsProjectRowsOnlyAndShowsTheSelectedProjectsPane) {
    addProject("a", "Alpha");
    addProject("old", "Old", std::nullopt, true);
    work("u", 1, 600);
    auto& s = open();
    // No project is selected yet, so the placeholder shows in place of a pane.
    EXPECT_TRUE(s.placeholder()->isVisible());
    std::vector<std::string> built;
    // The factory is set after open(), so only the panes built from here on are fakes, and their
    // projects are recorded in built.
    s.setPaneFactory([&](const ProjectPaneInputs& in, QWidget* parent) -> ProjectPane* {
        built.push_back(in.project.id);
        return new FakePane(in, parent);
    });

    // The section header and the Unassigned row take no selection.
    for (const char* key : {"header:Projects", "unassigned"}) {
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {},
                          tree()->visualRect(rows()->indexOfKey(key)).center());
        EXPECT_FALSE(s.model().state().selectedProjectID) << key;
    }
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {},
                      tree()->visualRect(rows()->indexOfProject("old")).center());
    EXPECT_EQ(s.model().state().selectedProjectID, "old");
    ASSERT_TRUE(s.pane());
    // The pane is handed both the active and the archived project, two in all.
    EXPECT_EQ(static_cast<FakePane*>(s.pane())->inputs.allProjects.size(), 2u);

    // The pane's delete asks first; the same project keeps its pane across a period change.
    static_cast<FakePane*>(s.pane())->inputs.onDelete();
    ASSERT_TRUE(s.model().state().projectToDelete);
    ASSERT_EQ(kit::DialogPresenter::openDialogs().size(), 1u);
    EXPECT_EQ(kit::DialogPresenter::openDialogs()[0]->text(),
              QString::fromUtf8("Delete “\u2068Old\u2069”?"));
    // Answering no closes the dialog and clears the pending delete.
    kit::DialogPresenter::answer(false);
    EXPECT_FALSE(s.model().state().projectToDelete);
    s.setSelection({Period::month, now});
    settleScreen();
    // The period change updated the existing pane and did not build another, so built still lists
    // one project.
    EXPECT_EQ(built, std::vector<std::string>{"old"});
    EXPECT_EQ(static_cast<FakePane*>(s.pane())->inputs.selection.period, Period::month);

    // Selected from the model (a new project), the list follows.
    s.model().select("a");
    EXPECT_EQ(tree()->selectionModel()->selectedRows().value(0), rows()->indexOfProject("a"));
    EXPECT_EQ(built, (std::vector<std::string>{"old", "a"}));
}

TEST_F(ProjectsScreenTest, ARowThatCannotBeSelectedKeepsTheSelectedProject) {
    addProject("a", "Alpha");
    addProject("b", "Beta");
    work("u", 1, 600);
    work("s1", 1, 1000, "~/Code/site");
    work("s2", 2, 1000, "~/Code/site");
    auto& s = open();
    ASSERT_TRUE(s.list()->suggestionRow("~/Code/site"));
    s.model().select("a");
    ASSERT_EQ(s.model().state().selectedProjectID, "a");

    const QModelIndex suggestion = rows()->indexOfKey("suggestion:~/Code/site");
    ASSERT_TRUE(suggestion.isValid());
    const QRect blank = tree()->visualRect(suggestion);
    struct Click {
        const char* what;
        QPoint at;
    } clicks[] = {
        {"the section header", tree()->visualRect(rows()->indexOfKey("header:Projects")).center()},
        {"Unassigned", tree()->visualRect(rows()->indexOfKey("unassigned")).center()},
        // Past the suggestion's texts and buttons: the row's own blank area.
        {"a suggestion's blank area", QPoint(blank.right() - 2, blank.top() + 2)},
    };
    for (const auto& click : clicks) {
        // The click goes to whatever child widget sits under the point, such as a suggestion row's
        // own widget, in that widget's coordinates; where there is none it goes to the viewport.
        QWidget* target = tree()->viewport()->childAt(click.at);
        const QPoint at = target ? target->mapFrom(tree()->viewport(), click.at) : click.at;
        QTest::mouseClick(target ? target : tree()->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(s.model().state().selectedProjectID, "a") << click.what;
        EXPECT_EQ(tree()->selectionModel()->selectedRows().value(0), rows()->indexOfProject("a"))
            << click.what;
    }

    // Arrowing up from the first project passes over the header without clearing.
    tree()->setFocus();
    tree()->setCurrentIndex(rows()->indexOfProject("a"));
    // Up from a makes the header current but leaves a selected, since the header row takes no
    // selection.
    QTest::keyClick(tree(), Qt::Key_Up);
    EXPECT_EQ(tree()->currentIndex(), rows()->indexOfKey("header:Projects"));
    EXPECT_EQ(s.model().state().selectedProjectID, "a");
    QTest::keyClick(tree(), Qt::Key_Down);
    // Two presses of Down from the header move past a to b, which becomes the selection.
    QTest::keyClick(tree(), Qt::Key_Down);
    EXPECT_EQ(s.model().state().selectedProjectID, "b");
}

TEST_F(ProjectsScreenTest, SuggestionButtonsCreateAndDismiss) {
    work("s1", 1, 1000, "~/Code/site");
    work("s2", 2, 1000, "~/Code/site");
    work("h1", 1, 1000, "~");
    // The home folder has work on two days as well, so it gives a second suggestion row, the one
    // the test dismisses.
    work("h2", 2, 900, "~");
    auto& s = open();
    SuggestionRow* site = s.list()->suggestionRow("~/Code/site");
    SuggestionRow* home = s.list()->suggestionRow("~");
    ASSERT_TRUE(site && home);
    // Suggestion rows are in the tree, yet none is selected when the screen opens.
    EXPECT_FALSE(tree()->selectionModel()->selectedRows().size());

    QTest::mouseClick(home->dismissButton(), Qt::LeftButton);
    settleScreen();
    EXPECT_FALSE(s.list()->suggestionRow("~"));

    QTest::mouseClick(site->createButton(), Qt::LeftButton);
    // The busy capsule shows while the accept's write is pending and hides once everything has
    // settled.
    EXPECT_TRUE(s.list()->busyCapsule()->isVisible());
    settleScreen();
    EXPECT_FALSE(s.list()->busyCapsule()->isVisible());
    ASSERT_TRUE(s.model().state().selectedProject);
    // The accepted folder becomes a project named after the last part of its root, and it is
    // selected.
    EXPECT_EQ(s.model().state().selectedProject->name, "site");
    EXPECT_FALSE(s.list()->suggestionRow("~/Code/site"));
}

TEST_F(ProjectsScreenTest, NewProjectShortcutOpensTheEditorWhoseSaveNeedsAName) {
    addProject("a", "Alpha");
    auto& s = open();
    QTest::keyClick(&s, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    ProjectEditorSheet* sheet = s.editorSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("New Project"));
    EXPECT_EQ(sheet->parentPicker()->currentText(), QStringLiteral("No parent (top level)"));
    // The parent picker offers no parent plus Alpha, two entries.
    EXPECT_EQ(sheet->parentPicker()->count(), 2);

    // A newline, a no-break space, or an ideographic space followed by a space leave Save
    // disabled; "  Site " enables it and is stored trimmed as Site.
    struct Step {
        const char* typed;
        bool enabled;
    } steps[] = {{"\n", false}, {"\u00A0", false}, {"\u3000 ", false}, {"  Site ", true}};
    for (const auto& step : steps) {
        // Selecting all first makes each committed string replace the previous one instead of
        // being appended.
        sheet->nameField()->selectAll();
        // Typed through the input method, as text that has no key of its own arrives.
        QInputMethodEvent typing;
        typing.setCommitString(QString::fromUtf8(step.typed));
        QCoreApplication::sendEvent(sheet->nameField(), &typing);
        EXPECT_EQ(sheet->saveButton()->isEnabled(), step.enabled) << step.typed;
    }
    // The fourth swatch and the second icon give the stored colour and icon checked below.
    QTest::mouseClick(sheet->swatches()[3], Qt::LeftButton);
    QTest::mouseClick(sheet->iconCells()[1], Qt::LeftButton);
    // Return in the name field saves the sheet, which then closes.
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    settleScreen();
    EXPECT_FALSE(s.editorSheet());
    EXPECT_FALSE(s.model().state().editor);
    ASSERT_TRUE(s.model().state().selectedProject);
    const Project& created = *s.model().state().selectedProject;
    EXPECT_EQ(created.name, "Site");
    EXPECT_EQ(created.colorHex, "#E5484D");
    EXPECT_EQ(created.icon, "folder");
}

// Typed straight away, a name goes into the Name field, its spaces too; nothing else opens.
TEST_F(ProjectsScreenTest, TheEditorOpensOnItsNameAndShowsItsLabelsWhole) {
    auto& s = open();
    QTest::keyClick(&s, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    ProjectEditorSheet* sheet = s.editorSheet();
    ASSERT_TRUE(sheet);
    // Keys go to the active window's focus widget, so the test waits until the sheet is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    ASSERT_EQ(sheet->focusWidget(), sheet->nameField());
    QTest::keyClicks(sheet->focusWidget(), "Deep work");
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Deep work"));
    EXPECT_FALSE(sheet->findChild<QColorDialog*>());
    EXPECT_TRUE(sheet->saveButton()->isEnabled());

    // Every visible label is at least as wide as its size hint, so no label text is clipped.
    for (auto* label : sheet->findChildren<QLabel*>()) {
        if (!label->isVisible()) continue;
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    }
    // Cancel, then the sheet's action, as in every sheet.
    QPushButton* cancel = nullptr;
    for (auto* b : sheet->findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Cancel")) cancel = b;
    }
    ASSERT_TRUE(cancel);
    // Cancel sits to the left of Save on the same row.
    EXPECT_LT(cancel->x(), sheet->saveButton()->x());
    EXPECT_EQ(cancel->y(), sheet->saveButton()->y());
    sheet->reject();
    settleScreen();
}

TEST_F(ProjectsScreenTest, EscapeClosesTheEditorWithoutSaving) {
    addProject("a", "Alpha");
    auto& s = open();
    s.model().openEditor(EditProjectRequest{s.model().state().data.projects[0]});
    ProjectEditorSheet* sheet = s.editorSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->parentPicker()->count(), 1);  // the project itself is not offered
    QTest::keyClicks(sheet->nameField(), "changed");
    // Escape closes the sheet without saving, so the stored name stays Alpha.
    QTest::keyClick(sheet->nameField(), Qt::Key_Escape);
    settleScreen();
    EXPECT_FALSE(s.model().state().editor);
    EXPECT_EQ(storedProject("a")->name, "Alpha");
}

TEST(ProjectEditorSheetTest, PickedColoursAreStoredAsUpperCaseHex) {
    // fromRgbF(0.5f, 0.25f, 1.0f) gives 127.5 and 63.75 of 255, stored as 0x80 and 0x40. HSV cyan
    // and CMYK black come out as their RGB values, and an invalid QColor gives #000000.
    struct Case {
        QColor color;
        const char* hex;
    } cases[] = {
        {QColor::fromRgbF(0.5f, 0.25f, 1.0f), "#8040FF"},
        {QColor(0x0a, 0xbc, 0xde), "#0ABCDE"},
        {QColor::fromHsvF(0.5f, 1.0f, 1.0f), "#00FFFF"},
        {QColor::fromCmykF(0, 0, 0, 1), "#000000"},
        {QColor::fromRgbF(1.5f, -0.2f, 0.5f), "#FF0080"},  // extended range, clamped
        {QColor(), "#000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProjectEditorSheet::hexOf(c.color), c.hex) << c.hex;
}

}  // namespace
}  // namespace kelto

namespace kelto {
namespace {

// Another section's screen: leaving Projects for it discards the Projects screen.
class OtherScreen : public SectionScreen {
public:
    using SectionScreen::SectionScreen;
};

// A rule's re-apply asked in a project's detail, the user gone to another section before its
// end: the window says past activity is being updated there, and shows what the end tells.
TEST_F(ProjectsScreenTest, AReapplyLeftForAnotherSectionTellsItsEndThere) {
    addProject("runaway", "Runaway");
    addProject("kelto", "Kelto");
    // Saves an enabled rule with one window-title condition through a ProjectStore opened on the
    // test database.
    auto rule = [&](const char* id, const char* project, double priority, RuleOperator op,
                    const char* value) {
        ProjectRule r;
        r.id = id;
        r.projectID = project;
        r.priority = priority;
        r.enabled = true;
        RuleCondition condition;
        condition.id = std::string(id) + ".c";
        condition.field = RuleField::windowTitle;
        condition.op = op;
        condition.value = value;
        ProjectStore(*database).saveRule(r, {condition});
    };
    rule("slow", "runaway", 1, RuleOperator::matchesRegex, "(.|.)+x");
    rule("notes", "kelto", 2, RuleOperator::contains, "kelto");
    // Three 600-second segments on kelto, one, two and three days back.
    for (int i = 0; i < 3; ++i) work("long" + std::to_string(i), 1 + i, 600, std::nullopt, "kelto");
    database->writer().write([](db::Connection& c) {
        // Marks every segment as decided by notes and gives each one a title that ends in its id,
        // so the slow pattern has these titles to try during the re-apply.
        c.exec("UPDATE activity_segment SET rule_id = 'notes', "
               "window_title = 'notes on the next release of kelto ' || id");
    });

    platform::FakeUserDefaults defaults;
    kit::Preferences preferences(defaults);
    platform::FakeWorkspace workspace;
    MainWindowView window({std::nullopt, database.get(), nullptr, &preferences, &workspace,
                           &pastActivity},
                          environment());
    // Reports gets a bare screen, so leaving Projects has a section to switch to.
    window.setScreenFactory(SidebarItem::projects, ProjectsScreen::factory());
    window.setScreenFactory(SidebarItem::reports,
                            [](const SectionInputs&, QWidget* parent) -> SectionScreen* {
                                return new OtherScreen(parent);
                            });
    window.model().setSection(SidebarItem::projects);
    window.resize(1100, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* projects = dynamic_cast<ProjectsScreen*>(window.screen());
    ASSERT_TRUE(projects);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        writes.settle();
        return projects->model().state().data.isLoaded;
    }));
    projects->model().select("kelto");
    auto* detail = dynamic_cast<ProjectDetailView*>(projects->pane());
    ASSERT_TRUE(detail);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        writes.settle();
        return detail->rules()->rows().size() == 1;
    }));

    // Switched off, the rule asks how far back past activity follows.
    detail->rules()->rows()[0]->enabledSwitch()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        writes.settle();
        return !kit::DialogPresenter::openDialogs().empty();
    }));
    // Writes are held before All History is answered, so the re-apply is still in flight when the
    // section changes.
    writes.hold();
    ASSERT_TRUE(kit::DialogPresenter::answer(QStringLiteral("All History")));
    EXPECT_TRUE(window.pastActivityStatus()->isVisible());
    window.model().setSection(SidebarItem::reports);
    QPointer<QWidget> gone = projects;
    // Runs the deferred deletes, so the discarded Projects screen is actually destroyed before the
    // next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(gone.isNull());
    // The window's past-activity status stays visible after the screen that started the re-apply
    // is gone.
    EXPECT_TRUE(window.pastActivityStatus()->isVisible());

    writes.release();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        writes.settle();
        return !kit::DialogPresenter::openDialogs().empty();
    }));
    // The status hides once the re-apply has ended and the window has opened its dialog.
    EXPECT_FALSE(window.pastActivityStatus()->isVisible());
    const QString told = kit::DialogPresenter::openDialogs().back()->informativeText();
    EXPECT_TRUE(told.startsWith(QString::fromUtf8(
        "The rule “Window title matches pattern \u2068(.|.)+x\u2069” of “\u2068Runaway\u2069” "
        "could not be decided on 3 segments")))
        << told.toStdString();
    // Accepting that dialog dismisses the notice from the shared updates, which then hold no
    // notices.
    ASSERT_TRUE(kit::DialogPresenter::answer(true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pastActivity.state().notices.empty(); }));
}

}  // namespace
}  // namespace kelto
