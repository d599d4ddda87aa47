/*
 * Checks the project editor's pure parts. setup turns a new or edit request plus the project list
 * into the window title, a draft with colour, icon and parent, and the indented parent choices.
 * canSave and finished judge and trim the typed name, and identity and sameColor key requests and
 * compare colours. The tables run setup over one fixed tree, so each case differs only in its
 * request.
 */
#include <gtest/gtest.h>

#include "mainwindow/projects/project_editor.h"
#include "projects/project_palette.h"

namespace kelto {
namespace {

Project project(std::string id, std::string name, std::optional<std::string> parent = {},
                bool archived = false, std::string color = "#0090FF",
                std::optional<std::string> icon = {}) {
    Project p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.parentID = std::move(parent);
    p.archived = archived;
    p.colorHex = std::move(color);
    p.icon = std::move(icon);
    return p;
}

std::vector<std::string> choiceLabels(const ProjectEditorSetup& s) {
    std::vector<std::string> out;
    // One label per choice in setup's order; the expected labels show four spaces per level of
    // depth.
    for (const auto& c : s.parentChoices) out.push_back(ProjectEditor::choiceLabel(c));
    return out;
}

// Work (blue, briefcase) > Site, Api (archived), Docs; Site > Pages; Old (archived) > Revived.
const std::vector<Project> kTree = {
    project("work", "Work", {}, false, "#0090FF", "briefcase"),
    project("site", "Site", "work", false, "#E85D04"),
    project("api", "Api", "work", true, "#30A46C"),
    project("docs", "Docs", "work", false, "#e85d04"),
    project("pages", "Pages", "site"),
    project("old", "Old", {}, true, "#8E4EC6", "leaf"),
    project("revived", "Revived", "old", false, "#E5484D"),
};

TEST(ProjectEditorSetupTest, BuildsTitleColourIconParentAndChoicesForEachRequest) {
    // Active projects only, top level by name and then each one's children by name. Revived stands
    // at the top because its parent Old is archived, and the archived Api and Old are absent.
    const std::vector<std::string> allActive = {"Revived", "Work", "    Docs", "    Site",
                                                "        Pages"};
    struct Case {
        const char* name;
        std::vector<Project> projects;
        EditorRequest request;
        std::string title;
        std::string color;
        std::optional<std::string> icon;
        std::optional<std::string> parentID;
        std::vector<std::string> choices;
    };
    // A sub-project's colour comes from the parent's colour and its count of children, archived
    // ones included (work has three, old one, pages none), and it takes the parent's icon. An
    // unknown parent id is kept, but it gets the title and colour of a new top-level project.
    // Editing keeps the project's own colour and icon, even a value that is no colour, and drops
    // the project and everything below it from the choices. Revived keeps its archived parent in
    // the draft although Old is not offered.
    const Case cases[] = {
        {"no projects at all", {}, NewProjectRequest{}, "New Project", "#0090FF", {}, {}, {}},
        // Used: blue twice, orange twice (letter case ignored), green, purple, red: next is
        // the first unused, #BA7A00.
        {"least used colour over all projects", kTree, NewProjectRequest{}, "New Project",
         "#BA7A00", {}, {}, allActive},
        {"sub-project of a childless project", kTree, NewProjectRequest{"pages"},
         "New Sub-project", ProjectPalette::subProjectColor("#0090FF", 0), {}, "pages",
         allActive},
        {"sub-project counts archived siblings", kTree, NewProjectRequest{"work"},
         "New Sub-project", ProjectPalette::subProjectColor("#0090FF", 3), "briefcase", "work",
         allActive},
        {"sub-project of an archived project", kTree, NewProjectRequest{"old"}, "New Sub-project",
         ProjectPalette::subProjectColor("#8E4EC6", 1), "leaf", "old", allActive},
        {"unknown parent", kTree, NewProjectRequest{"gone"}, "New Project", "#BA7A00", {}, "gone",
         allActive},
        {"edit leaves out the project and its subtree", kTree, EditProjectRequest{kTree[0]},
         "Edit Project", "#0090FF", "briefcase", {}, {"Revived"}},
        {"edit of a leaf", kTree, EditProjectRequest{kTree[4]}, "Edit Project", "#0090FF", {},
         "site", {"Revived", "Work", "    Docs", "    Site"}},
        {"edit keeps an archived parent", kTree, EditProjectRequest{kTree[6]}, "Edit Project",
         "#E5484D", {}, "old", {"Work", "    Docs", "    Site", "        Pages"}},
        {"stored colour that is no colour", {project("x", "X", {}, false, "#GGG")},
         EditProjectRequest{project("x", "X", {}, false, "#GGG")}, "Edit Project", "#GGG", {}, {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = ProjectEditor::setup(c.request, c.projects);
        EXPECT_EQ(s.title, c.title);
        // For an edit the draft starts from the project's name; a new project starts with an empty
        // one.
        EXPECT_EQ(s.draft.name, std::holds_alternative<EditProjectRequest>(c.request)
                                    ? std::get<EditProjectRequest>(c.request).project.name
                                    : "");
        EXPECT_EQ(s.draft.colorHex, c.color);
        EXPECT_EQ(s.draft.icon, c.icon);
        EXPECT_EQ(s.draft.parentID, c.parentID);
        EXPECT_EQ(choiceLabels(s), c.choices);
    }
}

TEST(ProjectEditorSetupTest, NoDescendantIsEverOfferedAsParent) {
    // A 50-level chain with an archived link and a cycle hanging off it.
    std::vector<Project> projects;
    // p0 to p49 form one chain with p20 archived, and c1 and c2 are each other's parent.
    for (int i = 0; i < 50; ++i) {
        projects.push_back(project("p" + std::to_string(i), "P" + std::to_string(i),
                                   i ? std::optional("p" + std::to_string(i - 1)) : std::nullopt,
                                   i == 20));
    }
    projects.push_back(project("c1", "C1", "c2"));
    projects.push_back(project("c2", "C2", "c1"));
    for (const auto& edited : projects) {
        auto excluded = ProjectEditor::setup(EditProjectRequest{edited}, projects).parentChoices;
        for (const auto& choice : excluded) {
            // Walking up from the choice never meets the edited project.
            std::optional<std::string> at = choice.project.id;
            // The 60-step cap covers the 50-deep chain and ends the walk inside the c1–c2 loop.
            for (int steps = 0; at && steps < 60; ++steps) {
                ASSERT_NE(*at, edited.id) << edited.id << " offered " << choice.project.id;
                auto it = std::find_if(projects.begin(), projects.end(),
                                       [&](const Project& p) { return p.id == *at; });
                at = it == projects.end() ? std::nullopt : it->parentID;
            }
        }
    }
    // The chain below the archived link starts again at the top, 29 levels deep.
    auto top = ProjectEditor::setup(NewProjectRequest{}, projects).parentChoices;
    // p21 to p49, 29 projects, sit below the archived p20 and so start again at depth 0, ending at
    // depth 28.
    EXPECT_EQ(top.back().depth, 28);
}

TEST(ProjectEditorDraftTest, BlankNamesCannotBeSavedAndNamesAreHandedOnTrimmed) {
    struct Case {
        const char* name;
        bool saves;
        const char* trimmed;
    } cases[] = {
        {"", false, ""},
        {"\n", false, ""},
        {" \t\r\n ", false, ""},
        {"\u00A0", false, ""},
        {"\u3000", false, ""},
        {"\u2028x\u0085", true, "x"},
        {"  Site  \n", true, "Site"},
        {"<i>x</i> & R&D", true, "<i>x</i> & R&D"},
        {"\u200B", true, "\u200B"},  // not white space
    };
    // Blank means only white space, counting no-break, ideographic, line-separator and next-line
    // characters; such names cannot be saved and finish empty. The zero-width space does not count
    // as white space, markup and ampersands pass through untouched, and nothing is shortened.
    for (const auto& c : cases) {
        ProjectDraft draft{c.name, "#0090FF", {}, {}};
        EXPECT_EQ(ProjectEditor::canSave(draft), c.saves) << c.name;
        EXPECT_EQ(ProjectEditor::finished(draft).name, c.trimmed) << c.name;
    }
    const std::string longName(10000, 'n');
    EXPECT_EQ(ProjectEditor::finished({longName, "", {}, {}}).name, longName);
}

TEST(ProjectEditorDraftTest, IdentitiesAndSwatchMatching) {
    // Identity is new- followed by the parent id, or edit- followed by the project id. Colours
    // match ignoring letter case only, so a missing # or a shorter value does not match.
    EXPECT_EQ(identity(NewProjectRequest{}), "new-");
    EXPECT_EQ(identity(NewProjectRequest{"p1"}), "new-p1");
    EXPECT_EQ(identity(EditProjectRequest{project("p1", "P")}), "edit-p1");
    EXPECT_TRUE(ProjectEditor::sameColor("#E85D04", "#e85d04"));
    EXPECT_FALSE(ProjectEditor::sameColor("#E85D04", "E85D04"));
    EXPECT_FALSE(ProjectEditor::sameColor("#E85D04", "#E85D0"));
}

}  // namespace
}  // namespace kelto
