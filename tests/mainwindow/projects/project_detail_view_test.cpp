/*
 * Drives the project detail pane as a widget over the fixture's database. show() builds the pane
 * from ProjectPaneInputs, settle waits for the model's read, and the header, sub-project and
 * breakdown sections are then checked as they render that state. The header's callbacks only
 * append a word to calls, so a test can check which of them reached the screen and in what order.
 * The breakdown view is also rendered alone from a hand-made state, to follow which groups stay
 * open.
 */
#include "mainwindow/projects/project_detail_view.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

#include "mainwindow/projects/project_detail_breakdown_view.h"
#include "mainwindow/projects/project_detail_header_view.h"
#include "mainwindow/projects/project_detail_subprojects_view.h"
#include "mainwindow/projects/project_detail_trend_view.h"
#include "mainwindow/timeline/context_item_row.h"
#include "project_detail_fixture.h"
#include "shell/kit/elided_label.h"
#include "shell/past_activity_updates.h"

namespace kelto::testing {
namespace {

class ProjectDetailViewTest : public ProjectDetailFixture {
protected:
    PastActivityUpdates pastActivity;

    // Every callback records its name in calls; the view is shown at a fixed size before the test
    // reads its widgets.
    ProjectDetailView& show(const Project& shown, PeriodSelection selection) {
        ProjectPaneInputs inputs;
        inputs.database = database.get();
        inputs.environment = environment();
        inputs.project = shown;
        inputs.allProjects = allProjects();
        inputs.selection = selection;
        inputs.onEdit = [this] { calls.push_back("edit"); };
        inputs.onAddSubproject = [this] { calls.push_back("add"); };
        inputs.onToggleArchived = [this] { calls.push_back("archive"); };
        inputs.onDelete = [this] { calls.push_back("delete"); };
        inputs.pastActivity = &pastActivity;
        view = std::make_unique<ProjectDetailView>(inputs);
        view->resize(800, 900);
        view->show();
        return *view;
    }

    // The view was handed a raw pointer to the fixture's database, so it is destroyed before the
    // fixture tears down.
    void TearDown() override {
        view.reset();
        ProjectDetailFixture::TearDown();
    }

    std::vector<std::string> calls;
    std::unique_ptr<ProjectDetailView> view;
};

// The header names the project and its place, and its buttons and menu reach the screen.
TEST_F(ProjectDetailViewTest, HeaderShowsTheProjectAndCallsTheScreen) {
    const Project top = project("Clients");
    // Markup in the name must come out as literal text, which the plain-text format check
    // confirms.
    Project shown = project("Acme <b>Inc</b>", top.id);
    shown.archived = true;
    store->updateProject(shown);
    auto& pane = show(shown, {Period::week, now});
    settle(pane.model());

    auto* header = pane.header();
    EXPECT_EQ(header->name()->fullText(), "Acme <b>Inc</b>");
    EXPECT_EQ(header->name()->textFormat(), Qt::PlainText);
    EXPECT_EQ(header->path()->fullText(), "Clients");
    EXPECT_FALSE(header->archivedMark()->isHidden());
    EXPECT_EQ(header->archiveAction()->text(), "Unarchive");
    EXPECT_TRUE(header->includeSubprojects()->isHidden());
    // An archived project with no time: the cards read zero, the breakdown shows its empty text,
    // and with no sub-projects both the toggle and the section are hidden.
    EXPECT_EQ(header->cardText(0), "Today 0s");
    EXPECT_TRUE(pane.subprojects()->isHidden());
    EXPECT_TRUE(pane.breakdown()->showsEmptyText());
    EXPECT_FALSE(pane.trend()->titleText().isEmpty());

    header->archiveAction()->trigger();
    // New Sub-project and Delete sit beside the archive action on the same parent widget, so they
    // are found there by text and triggered; calls must then read archive, add, delete in that
    // order.
    for (QAction* action : qobject_cast<QWidget*>(header->archiveAction()->parent())->actions()) {
        if (action->text() == "New Sub-project…" || action->text() == "Delete…") action->trigger();
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"archive", "add", "delete"}));
}

// The toggle and the sections follow the model; a group opens to its first twenty contexts.
TEST_F(ProjectDetailViewTest, SectionsFollowTheToggleAndOpenGroups) {
    const Project p = project("P");
    const Project c = project("C", p.id);
    std::vector<ActivitySegment> segments = {segment("own", "app.one", at(5, 15, 8), 600, p.id)};
    // C gets 25 segments a minute apart of 30 + i seconds, 1 050 s in all, which is more than P's
    // own 600 s. C's row therefore comes first, and the titles sum to 1 650 s, shown as 27m.
    for (int i = 0; i < 25; ++i) {
        segments.push_back(segment("c" + std::to_string(i), "app.two", at(5, 15, 9) + i * 60.0,
                                   30 + i, c.id));
    }
    add(segments);
    auto& pane = show(p, {Period::day, now});
    settle(pane.model());

    EXPECT_FALSE(pane.header()->includeSubprojects()->isHidden());
    EXPECT_TRUE(pane.header()->includeSubprojects()->isChecked());
    const auto rows = pane.subprojects()->rowTexts();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].startsWith("C "));
    EXPECT_TRUE(rows[1].contains("(directly)"));
    EXPECT_EQ(pane.breakdown()->appTexts().size(), 2u);
    ASSERT_EQ(pane.breakdown()->groupTexts(), std::vector<QString>{"Windows 27m"});

    // A closed group creates no item rows; opening it shows twenty of its contexts, with P's 600 s
    // one first.
    EXPECT_TRUE(pane.breakdown()->itemRows(0).empty());
    pane.breakdown()->setExpanded(0, true);
    ASSERT_EQ(pane.breakdown()->itemRows(0).size(), 20u);
    EXPECT_EQ(pane.breakdown()->itemRows(0).front()->item().value, "Window of own");

    // The click changes the model's flag at once; the sections change only after the new read
    // settles.
    pane.header()->includeSubprojects()->click();
    EXPECT_FALSE(pane.model().state().includesSubprojects);
    settle(pane.model());
    EXPECT_EQ(pane.subprojects()->rowTexts().size(), 1u);
    EXPECT_EQ(pane.breakdown()->appTexts().size(), 1u);
}

TEST(ProjectDetailBreakdownView, AnOpenGroupStaysOpenWhenItMovesToAnotherPlace) {
    // Each group has a single item named after its key, so the first visible item tells which
    // group is open.
    auto group = [](std::string key, double seconds) {
        ProjectDetailModel::Group g;
        g.group.key = key;
        g.group.seconds = seconds;
        g.group.items = {ContextItem{ContextType::title, "Item of " + key, std::nullopt, seconds}};
        g.label = key;
        return g;
    };
    ProjectDetailModel::State state;
    state.hasActivity = true;
    state.groups = {group("~/a", 600), group("~/b", 300)};
    ProjectDetailBreakdownView view(nullptr);
    view.render(state);
    view.show();
    view.setExpanded(1, true);
    auto openItem = [&](std::size_t place) -> std::string {
        const auto& rows = view.itemRows(place);
        // New rows show in the next turn.
        QCoreApplication::processEvents();
        if (rows.empty() || !rows.front()->isVisibleTo(&view)) return "";
        return rows.front()->item().value;
    };
    EXPECT_EQ(openItem(1), "Item of ~/b");

    // "~/b" takes the lead: it is open in first place, "~/a" below it closed.
    state.groups = {group("~/b", 900), group("~/a", 600)};
    view.render(state);
    EXPECT_EQ(openItem(0), "Item of ~/b");
    EXPECT_EQ(openItem(1), "");

    // Gone and back: it starts closed.
    state.groups = {group("~/a", 600)};
    view.render(state);
    state.groups = {group("~/a", 600), group("~/b", 300)};
    view.render(state);
    EXPECT_EQ(openItem(1), "");
}

}  // namespace
}  // namespace kelto::testing
