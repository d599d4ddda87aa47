/*
 * Tests how folders with recent work that no project claims are offered as new projects, and what
 * dismissing and accepting such an offer does. The fixture helpers add segments relative to a
 * fixed now and read suggestions for that same instant, so each test sets up segments and then
 * queries. Dismissed roots are kept as a JSON array of texts under one setting key and read back
 * on every query. Accepting creates a project with a path rule and moves the folder's segments
 * onto it.
 */
#include <gtest/gtest.h>

#include "project_fixture.h"
#include "projects/project_palette.h"
#include "projects/project_suggestions.h"

namespace kelto {
namespace {

constexpr double kNow = 1704067200;  // 2024-01-01 00:00 UTC
constexpr double kDaySeconds = 86400;
// A segment starting exactly kWindow before now still counts; one starting a second earlier does
// not.
constexpr double kWindow = 14 * kDaySeconds;

class ProjectSuggestionsTest : public testing::ProjectFixture {
protected:
    // `seconds` of work under `root` on each of `days` days, ending `daysAgo` days before now.
    void work(const std::string& root, int days, double seconds, double daysAgo = 1) {
        // Each segment gets a distinct id from next_, so calling work twice for one root never
        // reuses an id. For example, work("~/a", 2, …) on a fresh fixture makes "~/a0-0" and
        // "~/a1-1".
        std::vector<ActivitySegment> segments;
        for (int d = 0; d < days; ++d) {
            segments.push_back(
                folderSegment(root + std::to_string(d) + "-" + std::to_string(next_++),
                              "com.editor", kNow - (daysAgo + d) * kDaySeconds, seconds, root));
        }
        addSegments(segments);
    }
    std::vector<ProjectSuggestion> suggestions(int limit = 3) {
        return read([&](db::Connection& c) {
            return ProjectSuggestions::suggestions(c, dateFromSecondsSince1970(kNow), limit);
        });
    }
    std::vector<std::string> roots(int limit = 3) {
        std::vector<std::string> out;
        for (const auto& s : suggestions(limit)) out.push_back(s.root);
        return out;
    }
    std::optional<std::string> storedDismissed() {
        return read([](db::Connection& c) {
            return db::fetchOne<std::string>(c, "SELECT value FROM setting WHERE key = ?",
                                             ProjectSuggestions::dismissedKey);
        });
    }
    void storeDismissed(const std::string& text) {
        database_->writer().write([&](db::Connection& c) {
            db::execute(c, "INSERT OR REPLACE INTO setting (key, value, synced) VALUES (?, ?, 0)",
                        ProjectSuggestions::dismissedKey, text);
        });
    }
    // A candidate for `root` with 3600 s over 2 days, built without querying the database.
    ProjectSuggestion suggestion(const std::string& root) { return {root, 3600, 2}; }

    int next_ = 0;
};

// The one-day folder has 3 h but only one day. "~/two-days" has 2 × 900 = 1800 s, which is just
// enough. "~/five-days" has five days but only 1799 s in total.
TEST_F(ProjectSuggestionsTest, AFolderNeedsHalfAnHourOnTwoDays) {
    work("~/one-day", 1, 3 * 3600);
    work("~/two-days", 2, 900);
    work("~/five-days", 5, 1799.0 / 5);
    EXPECT_EQ(suggestions(), (std::vector<ProjectSuggestion>{{"~/two-days", 1800, 2}}));
}

TEST_F(ProjectSuggestionsTest, TheWindowIsFourteenDaysInclusive) {
    // "~/edge" gets a second day from its segment at the window's first instant. "~/out"'s early
    // segment falls outside, which leaves it one day.
    addSegments({folderSegment("edge", "com.a", kNow - kWindow, 1000, "~/edge"),
                 folderSegment("edge2", "com.a", kNow - 3600, 1000, "~/edge"),
                 folderSegment("out", "com.a", kNow - kWindow - 1, 1000, "~/out"),
                 folderSegment("out2", "com.a", kNow - 3600, 1000, "~/out")});
    EXPECT_EQ(roots(), (std::vector<std::string>{"~/edge"}));
}

TEST_F(ProjectSuggestionsTest, AssignedAndDeletedTimeDoesNotCount) {
    auto assigned = folderSegment("assigned", "com.a", kNow - kDaySeconds, 1000, "~/a");
    assigned.projectID = "p";
    auto manual = folderSegment("manual", "com.a", kNow - 2 * kDaySeconds, 1000, "~/a");
    manual.manualProjectID = "p";
    manual.projectID = "p";
    auto dead = folderSegment("dead", "com.a", kNow - 3 * kDaySeconds, 1000, "~/a");
    dead.deleted = true;
    addSegments({assigned, manual, dead,
                 folderSegment("live", "com.a", kNow - 4 * kDaySeconds, 1000, "~/a")});
    // Segments with a project, a manual project or the deleted flag are skipped. Only "live"
    // remains, giving one day and no suggestion.
    EXPECT_EQ(roots(), std::vector<std::string>{});
}

TEST_F(ProjectSuggestionsTest, DismissedRootsAreSkippedAndKeptInOrder) {
    work("~/b", 2, 4000);
    work("~/a", 2, 3000);
    work("~/c", 2, 2000);
    work("~/d", 2, 1000);
    // Ordered by seconds, most first: b 8000, a 6000, c 4000, d 2000. The limit then cuts this to
    // three.
    EXPECT_EQ(roots(), (std::vector<std::string>{"~/b", "~/a", "~/c"}));
    EXPECT_EQ(roots(0), std::vector<std::string>{});

    ProjectSuggestions::dismiss(suggestion("~/b"), *database_);
    EXPECT_EQ(roots(), (std::vector<std::string>{"~/a", "~/c", "~/d"}));
    ProjectSuggestions::dismiss(suggestion("~/a"), *database_);
    ProjectSuggestions::dismiss(suggestion("~/a"), *database_);
    // A repeated dismissal is stored once. The stored list is sorted rather than kept in dismissal
    // order, and its slashes come out escaped.
    EXPECT_EQ(storedDismissed(), R"(["~\/a","~\/b"])");
    // A dismissal writes the setting as unsynced and adds nothing to change_log.
    EXPECT_EQ(count("SELECT synced FROM setting"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM change_log"), 0);
    work("~/b", 10, 9000);
    EXPECT_EQ(roots(), (std::vector<std::string>{"~/c", "~/d"}));
}

// A stored value that is not an array made only of strings counts as no dismissals. A dismiss over
// such a value replaces it with a list holding only the new root.
TEST_F(ProjectSuggestionsTest, AStoredListThatIsNoListOfTextsReadsAsEmpty) {
    work("~/a", 2, 1000);
    for (const char* text : {"not json", "{}", "\"~/a\"", "[\"~/a\", 3]", "null", ""}) {
        storeDismissed(text);
        EXPECT_EQ(roots(), std::vector<std::string>{"~/a"}) << text;
    }
    storeDismissed(R"(["~/a"])");  // any valid array of texts reads back
    EXPECT_EQ(roots(), std::vector<std::string>{});

    storeDismissed("[1, 2]");
    ProjectSuggestions::dismiss(suggestion("~/b"), *database_);
    EXPECT_EQ(storedDismissed(), R"(["~\/b"])");
}

TEST_F(ProjectSuggestionsTest, AcceptingCreatesAProjectWithOneRuleAndMovesTheFolder) {
    project("Existing");  // takes the first palette colour
    work("~/Code/app", 2, 1500);
    // This segment lies outside the window, so it adds nothing to the suggestion. The path rule
    // still moves it on accept, which makes 3 assigned segments below.
    work("~/Code/app", 1, 500, 30);  // older than the window
    work("~/Code/application", 2, 1000);
    auto candidates = suggestions();
    ASSERT_EQ(candidates.front().root, "~/Code/app");

    Project created = ProjectSuggestions::accept(candidates.front(), store_).project;
    EXPECT_EQ(created.name, "app");
    EXPECT_EQ(created.parentID, std::nullopt);
    // The project takes the palette colour after the one "Existing" took.
    EXPECT_EQ(created.colorHex, "#E85D04");
    auto rules = all<ProjectRule>("SELECT * FROM project_rule");
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].projectID, created.id);
    EXPECT_EQ(rules[0].priority, 1);
    EXPECT_TRUE(rules[0].enabled);
    EXPECT_EQ(rules[0].matchMode, RuleMatchMode::all);
    auto conditions = all<RuleCondition>("SELECT * FROM project_rule_condition");
    ASSERT_EQ(conditions.size(), 1u);
    EXPECT_EQ(conditions[0].ruleID, rules[0].id);
    EXPECT_EQ(conditions[0].field, RuleField::path);
    EXPECT_EQ(conditions[0].op, RuleOperator::isUnder);
    EXPECT_EQ(conditions[0].value, "~/Code/app");
    EXPECT_FALSE(conditions[0].negate);

    EXPECT_EQ(count("SELECT COUNT(*) FROM activity_segment WHERE context_root = '~/Code/app' AND "
                    "project_id IS NOT NULL"),
              3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM activity_segment WHERE project_id IS NOT NULL"), 3);
    // "~/Code/application" begins with "~/Code/app" but stays unassigned, so isUnder matches whole
    // path components.
    EXPECT_EQ(roots(), std::vector<std::string>{"~/Code/application"});
}

// The name is the root's last non-empty component. "~" and "/" stay as they are, a trailing slash
// is ignored, and an empty root gives an empty name.
TEST_F(ProjectSuggestionsTest, NamesOfUnusualRoots) {
    struct Case {
        std::string root, name;
    } cases[] = {{"~", "~"},         {"/", "/"}, {"~/a/b/", "b"}, {"/Volumes/Work", "Work"},
                 {"~/Café", "Café"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(suggestion(c.root).name(), c.name) << c.root;
}

TEST_F(ProjectSuggestionsTest, AcceptingTheHomeFolderOrANonAsciiFolder) {
    work("~", 2, 1000);
    work("~/Ünïcode/Café", 2, 1000);
    work("/srv/build/", 2, 1000);
    for (const auto& candidate : suggestions()) ProjectSuggestions::accept(candidate, store_);
    EXPECT_EQ(count("SELECT COUNT(*) FROM activity_segment WHERE project_id IS NULL"), 0);
    auto names = all<std::string>("SELECT name FROM project ORDER BY name");
    // The names sort bytewise: uppercase 'C' before lowercase 'b', and both before '~'.
    EXPECT_EQ(names, (std::vector<std::string>{"Café", "build", "~"}));
    EXPECT_EQ(roots(), std::vector<std::string>{});
}

// The trigger makes every rule insert abort. Accept then throws after the project is saved, so the
// project and its one change_log entry remain. The current rule set already knows that project, no
// segment moves, and the root is still suggested.
TEST_F(ProjectSuggestionsTest, AFailedRuleSaveLeavesTheProjectAndNothingElse) {
    work("~/Code/app", 2, 1000);
    database_->writer().write([](db::Connection& c) {
        c.exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON project_rule BEGIN SELECT RAISE(ABORT, "
            "'refused'); END");
    });
    EXPECT_THROW(ProjectSuggestions::accept(suggestions().front(), store_), SQLite::Exception);
    auto projects = all<Project>("SELECT * FROM project");
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_TRUE(database_->rules().current()->projectIDs().contains(projects[0].id));
    EXPECT_EQ(count("SELECT COUNT(*) FROM project_rule"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM project_rule_condition"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM change_log"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM activity_segment WHERE project_id IS NOT NULL"), 0);
    EXPECT_EQ(roots(), std::vector<std::string>{"~/Code/app"});
}

}  // namespace
}  // namespace kelto
