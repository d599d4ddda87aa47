/*
 * Tests the project list. projectListRows turns the screen state into sections of rows
 * (suggestions, projects with their tree, unassigned time, archived), and projectListIndentation
 * keeps a deep chain within a fixed width. ProjectListModel applies new rows by key, so persistent
 * indexes follow the rows that stay. state() builds the two trees from the data for each test.
 */
#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>

#include <gtest/gtest.h>

#include "mainwindow/projects/project_list_model.h"
#include "mainwindow/projects/project_list_rows.h"
#include "projects/project_queries.h"

namespace kelto {
namespace {

using Kind = ProjectListRow::Kind;

Project project(std::string id, std::string name, std::optional<std::string> parent = {},
                bool archived = false) {
    Project p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.parentID = std::move(parent);
    p.archived = archived;
    p.colorHex = "#0090FF";
    return p;
}

// The state the model derives from data.
ProjectsScreenModel::State state(ProjectsData data) {
    // Both trees read data.projects and data.seconds, so data is moved into the state only after
    // they are built.
    ProjectsScreenModel::State s;
    std::vector<Project> active, archived;
    for (const auto& p : data.projects) (p.archived ? archived : active).push_back(p);
    s.activeTree = ProjectQueries::tree(active, data.seconds);
    s.archivedTree = ProjectQueries::tree(archived, data.seconds);
    s.data = std::move(data);
    return s;
}

// Each row as "key title | detail", children indented.
std::vector<std::string> lines(const std::vector<ProjectListRow>& rows, int depth = 0) {
    std::vector<std::string> out;
    for (const auto& r : rows) {
        // Two spaces per depth, the detail after " | " only when it is not empty, and each row's
        // children listed right after it.
        std::string line(static_cast<std::size_t>(depth) * 2, ' ');
        line += r.title.toStdString();
        if (!r.detail.isEmpty()) line += " | " + r.detail.toStdString();
        out.push_back(line);
        for (auto& child : lines(r.children, depth + 1)) out.push_back(child);
    }
    return out;
}

TEST(ProjectListRowsTest, SectionsRowsAndTimesForEachKindOfData) {
    using L = std::vector<std::string>;
    const std::string empty = "No projects yet. Create one with +, or accept a suggestion.";
    struct Case {
        const char* name;
        ProjectsData data;
        L expected;
    };
    // ProjectsData holds projects, seconds by project, suggestions and a loaded flag. Unassigned
    // time is keyed by no id: 61 s shows as 1m, and zero shows no row. A parent's figure sums its
    // active subtree: c's 3 900 s gives 1h 05m to both p and c, and the archived child's 100 s is
    // left out. A project without time shows no detail.
    const Case cases[] = {
        {"before the first load", {}, {"Projects"}},
        {"loaded, nothing at all", {{}, {}, {}, true}, {"Projects", empty}},
        {"unassigned time under the empty text",
         {{}, {{std::nullopt, 61}}, {}, true},
         {"Projects", empty, "Unassigned | 1m"}},
        {"unassigned time of zero",
         {{project("a", "A")}, {{std::nullopt, 0}}, {}, true},
         {"Projects", "A"}},
        {"only archived projects",
         {{project("a", "A", {}, true)}, {{"a", 30}}, {}, true},
         {"Projects", empty, "Archived", "A | 30s"}},
        {"names literally, totals of the subtree, archived children elsewhere",
         {{project("p", "<i>x</i>"), project("c", "R&D", "p"), project("z", "Zero"),
           project("old", "Old", "p", true)},
          {{"c", 3900}, {"old", 100}},
          {},
          true},
         {"Projects", "<i>x</i> | 1h 05m", "  R&D | 1h 05m", "Zero", "Archived", "Old | 1m"}},
        {"suggestions in the given order",
         {{},
          {},
          {{"~/Code/site", 7200, 3}, {"~", 1800, 2}, {"/", 1800, 2}},
          true},
         {"Suggestions", "Create a project for site? | 2h 00m unassigned over 3 days",
          "Create a project for ~? | 30m unassigned over 2 days",
          "Create a project for /? | 30m unassigned over 2 days", "Projects", empty}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = projectListRows(state(c.data));
        EXPECT_EQ(lines(rows), c.expected);
        // Only project rows may be selected; rows of every other kind may not.
        for (const auto& r : rows) EXPECT_EQ(r.selectable(), r.kind == Kind::project) << r.key.toStdString();
    }
    // Row 0 is the Suggestions header. Each suggestion keeps its full path as caption, while the
    // title names its last part, or the whole path for ~ and /.
    const auto rows = projectListRows(state(cases[6].data));
    EXPECT_EQ(rows[1].caption, QStringLiteral("~/Code/site"));
    EXPECT_EQ(rows[2].caption, QStringLiteral("~"));
}

TEST(ProjectListRowsTest, TheIndentOfADeepTreeStaysWithinADozenSteps) {
    struct Case {
        int depth;  // projects in one chain
        int indentation;
    } cases[] = {{1, 16}, {2, 16}, {12, 16}, {13, 16}, {14, 14}, {26, 8}, {40, 5}, {300, 1}};
    for (const Case& c : cases) {
        ProjectsData data{{}, {}, {}, true};
        for (int i = 0; i < c.depth; ++i) {
            std::optional<std::string> parent;
            if (i > 0) parent = std::to_string(i - 1);
            data.projects.push_back(project(std::to_string(i), "P" + std::to_string(i), parent));
        }
        const auto rows = projectListRows(state(data));
        const int indentation = projectListIndentation(rows);
        EXPECT_EQ(indentation, c.indentation) << c.depth;
        // Past 208 levels even one step per level exceeds 13 × 16, so the bound is checked only up
        // to there.
        if (c.depth <= 208) {
            EXPECT_LE(c.depth * indentation, 13 * 16) << c.depth;
        }
    }
}

TEST(ProjectListModelTest, UpdatesByKeyKeepIndexesOfRowsThatStay) {
    ProjectListModel model;
    // The tester checks the model's consistency after each change and reports problems as
    // warnings.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    ProjectsData data{{project("a", "A"), project("b", "B", "a"), project("c", "C")}, {}, {}, true};
    model.setRows(projectListRows(state(data)));
    const QPersistentModelIndex b = model.indexOfProject("b");
    ASSERT_TRUE(b.isValid());
    EXPECT_EQ(b.parent(), model.indexOfProject("a"));
    EXPECT_FALSE(model.flags(model.indexOfKey("header:Projects")) & Qt::ItemIsSelectable);
    EXPECT_TRUE(model.flags(b) & Qt::ItemIsSelectable);

    // Its parent renamed, itself timed, a new sibling before it and a child of its own.
    data.projects = {project("a", "A2"), project("e", "Aa", "a"), project("b", "B", "a"),
                     project("d", "D", "b"), project("c", "C")};
    data.seconds = {{"b", 60}};
    model.setRows(projectListRows(state(data)));
    // e ("Aa") now precedes b under A, which puts b at row 1. Its 60 s show as 1m, and the rename
    // reaches A's index.
    ASSERT_TRUE(b.isValid());
    EXPECT_EQ(b.row(), 1);
    EXPECT_EQ(b.data().toString(), QStringLiteral("B"));
    EXPECT_EQ(b.data(ProjectListModel::DetailRole).toString(), QStringLiteral("1m"));
    EXPECT_EQ(model.rowCount(b), 1);
    EXPECT_EQ(model.indexOfProject("a").data().toString(), QStringLiteral("A2"));

    // Its parent archived: it stands at the top of "Projects", the parent under "Archived".
    data.projects[0].archived = true;
    // With a archived, b moves to the top level of the active tree with its child d, and a is
    // marked secondary.
    model.setRows(projectListRows(state(data)));
    EXPECT_FALSE(model.indexOfProject("b").parent().isValid());
    EXPECT_EQ(model.rowCount(model.indexOfProject("b")), 1);
    EXPECT_TRUE(model.indexOfProject("a").data(ProjectListModel::SecondaryRole).toBool());
}

}  // namespace
}  // namespace kelto
