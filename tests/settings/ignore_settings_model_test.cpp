/*
 * Tests the ignore settings pane's helpers and model. The helpers reduce a typed website to a bare
 * domain and say why one is refused, decide what counts as a blank schedule name, and order
 * running apps. IgnoreSettingsModel stores and lists app, website and folder rules and schedules.
 * The fixture gives the model an in-memory database, a held pool, a fake workspace and catalogue,
 * and a refresh counter. Writes and listings run on that pool, so each test settles the pool and
 * then waits on the Qt event loop for the state to show the committed result, with SQL triggers
 * and table renames provoking failures.
 */
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "platform/fake/fake_application_catalogue.h"
#include "platform/fake/fake_workspace.h"
#include "schedules/schedule_store.h"
#include "settings/application_order.h"
#include "settings/ignore_settings_model.h"
#include "settings/website_entry.h"
#include "storage/storage_test_support.h"
#include "support/held_pool.h"
#include "support/scoped_environment.h"

namespace kelto {
namespace {

using Window = WeeklySchedule::Window;
using testing::ScopedEnvironment;

TEST(WebsiteEntry, KeepsTheBareHostOfWhatIsTyped) {
    struct Case {
        const char* typed;
        const char* domain;
        bool valid;
    };
    const Case cases[] = {
        {"HTTPS://u:p@WWW.Example.COM:8080/a?b#c", "example.com", true},
        {"www.", "", false},
        {".", ".", false},
        {".com", ".com", false},
        {"exa mple.com", "exa mple.com", false},
        {"[::1]:443", "[::1]", false},
        {"b\u00fccher.de", "b\u00fccher.de", true},
        {"localhost", "localhost", true},
        {"http://localhost:8080/app", "localhost", true},
        {"intranet", "intranet", false},
        {"  news.example.org/today ", "news.example.org", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(WebsiteEntry::domain(c.typed), c.domain);
        EXPECT_EQ(WebsiteEntry::isValid(WebsiteEntry::domain(c.typed)), c.valid);
    }
    struct Refusal {
        const char* typed;
        QString why;
    };
    const Refusal refusals[] = {
        {"", ""},
        {"  ", ""},
        {"example.com", ""},
        {"localhost", ""},
        {"exa mple.com", "A domain has no spaces."},
        {"https://", "This address has no domain."},
        {"intranet",
         "A domain needs a dot between names, as in example.com; localhost is the one name "
         "without."},
        {".com",
         "A domain needs a dot between names, as in example.com; localhost is the one name "
         "without."},
    };
    // An empty reason means accepted; blank input also yields no refusal, and each refused kind
    // gets its own sentence.
    for (const Refusal& r : refusals) EXPECT_EQ(WebsiteEntry::refusal(r.typed), r.why) << r.typed;
    EXPECT_EQ(WebsiteEntry::hint(""), QStringLiteral("Enter a domain or paste an address."));
    // The hint wraps the domain in U+2068 and U+2069 so its text direction stays isolated from the
    // sentence around it.
    EXPECT_EQ(WebsiteEntry::hint("https://www.example.com/x"),
              QStringLiteral("Ignores \u2068example.com\u2069 and its subdomains."));
}

TEST(ScheduleName, BlankIsSpacesAndTabsOnly) {
    EXPECT_TRUE(isBlankScheduleName(std::nullopt));
    EXPECT_TRUE(isBlankScheduleName(""));
    // Spaces, tabs and the no-break space U+00A0 count as blank; a newline does not.
    EXPECT_TRUE(isBlankScheduleName(" \t\u00a0 "));
    EXPECT_FALSE(isBlankScheduleName("\n"));
    EXPECT_FALSE(isBlankScheduleName("  Late  "));
}

TEST(ApplicationOrder, OffersNamedAppsOnceButOurOwnInFileManagerOrder) {
    using platform::RunningApplication;
    // Two windows of app2, and ours (pid 42) known by its window class.
    const std::vector<RunningApplication> running{
        {1, "app10", "App 10"}, {2, "kelto", "Kelto"},   {3, std::nullopt, "No Id"},
        {4, "app2", "app 2"},   {5, "nameless", std::nullopt}, {6, "", "Empty Id"},
        {7, "zeta", "Zeta"},    {8, "app2", "app 2"},    {42, "Kelto", "Kelto"},
    };
    std::vector<std::string> ids;
    for (const auto& app : ApplicationOrder::runningApps(running, "kelto", 42, "en_US")) {
        ids.push_back(*app.bundleIdentifier);
    }
    // Worked: pid 2 shares our id and pid 42 our pid, so both go; pids 3 and 6 lack a usable id;
    // the second app2 window is merged. "app 2" precedes "App 10", so numbers compare by value and
    // case is not ordered by bytes, and the unnamed app comes first.
    EXPECT_EQ(ids, (std::vector<std::string>{"nameless", "app2", "app10", "zeta"}));
}

class IgnoreSettingsModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        catalogue->installed = {{"org.gnome.Nautilus", "Files"}};
        model = makeModel(database.get());
    }
    std::unique_ptr<IgnoreSettingsModel> makeModel(AppDatabase* db) {
        IgnoreSettingsModel::Inputs inputs;
        inputs.database = db;
        // Counts each refresh the model asks for; the error tests expect it to stay at zero while
        // a write fails.
        inputs.refresh = [this] { ++refreshes; };
        inputs.workspace = &workspace;
        inputs.catalogue = catalogue;
        inputs.ownAppID = "kelto";
        // Every model gets a UTC, en_GB calendar and the held pool, so its background work runs
        // only when a test settles or releases the pool.
        inputs.environment = {currentDate, [] { return Calendar("UTC", "en_GB"); }, &pool};
        return std::make_unique<IgnoreSettingsModel>(std::move(inputs));
    }
    void execute(const std::string& sql) {
        database->pool().write([&](db::Connection& c) { c.exec(sql); });
    }
    // Lets the writes finish and the lists show what they committed.
    void settle(const std::function<bool()>& shown) {
        pool.settle();
        // Settling runs the queued work; the results reach the state through the event loop, hence
        // the wait of up to 5000 ms.
        ASSERT_TRUE(QTest::qWaitFor(shown, 5000));
    }
    std::vector<std::string> values() const {
        std::vector<std::string> result;
        for (const auto& row : model->state().rules) result.push_back(row.rule.value);
        return result;
    }

    // Declared first, so HOME points at the temporary folder before the model exists and is
    // restored only after every other member is destroyed; folders under it are shown with ~.
    ScopedEnvironment home{"HOME", ::testing::TempDir() + "ignore-home"};
    std::unique_ptr<AppDatabase> database = testing::memoryDatabase();
    testing::HeldPool pool;
    platform::FakeWorkspace workspace;
    std::shared_ptr<platform::FakeApplicationCatalogue> catalogue =
        std::make_shared<platform::FakeApplicationCatalogue>();
    int refreshes = 0;
    std::unique_ptr<IgnoreSettingsModel> model;
};

TEST_F(IgnoreSettingsModelTest, ListsAppsThenWebsitesThenFoldersInByteOrder) {
    model->appear();
    const std::string homePath = ::testing::TempDir() + "ignore-home";
    model->addFolder(homePath);
    model->addFolder(homePath + "/My Projects/../Notes");
    model->addFolder("/");
    model->addWebsite("zebra.org");
    model->addWebsite("Apple.com");
    model->addApp(std::string("org.gnome.Nautilus"));
    model->addApp(std::string("Zed"));
    model->addApp(std::string("a.b"));
    settle([&] { return model->state().rules.size() == 8; });

    // Apps, websites and folders each sort by bytes: "Zed" (Z is 0x5A) precedes "a.b" (a is 0x61),
    // and "/" precedes "~". "Apple.com" is stored lowercased, and "My Projects/../Notes" is
    // normalized to ~/Notes.
    EXPECT_EQ(values(), (std::vector<std::string>{"Zed", "a.b", "org.gnome.Nautilus",
                                                  "apple.com", "zebra.org", "/", "~",
                                                  "~/Notes"}));
    // One refresh per successful add: eight adds, eight refreshes.
    EXPECT_EQ(refreshes, 8);
    const auto& rows = model->state().rules;
    // An id the catalogue lacks reads Not installed, while Nautilus shows the catalogue's name
    // Files with its id below; a folder row shows its last component first.
    EXPECT_EQ(rows[0].text, (IgnoreRuleText{"Zed", "Not installed"}));
    EXPECT_EQ(rows[2].text, (IgnoreRuleText{"Files", "org.gnome.Nautilus"}));
    EXPECT_EQ(rows[3].text, (IgnoreRuleText{"apple.com", "And its subdomains"}));
    EXPECT_EQ(rows[5].text, (IgnoreRuleText{"/", "/"}));
    EXPECT_EQ(rows[6].text, (IgnoreRuleText{"~", "~"}));
    EXPECT_EQ(rows[7].text, (IgnoreRuleText{"Notes", "~/Notes"}));
}

TEST_F(IgnoreSettingsModelTest, AnAppIsAddedOnceEvenByAQuickSecondAdd) {
    model->appear();
    model->addApp(std::string("org.example.Chat"));
    // The repeat comes before the first add is written and still adds nothing; an absent id is
    // ignored.
    model->addApp(std::string("org.example.Chat"));
    model->addApp(std::nullopt);
    settle([&] { return model->state().rules.size() == 1; });

    // Disabled rules count as well; another letter case is another app.
    IgnoreRule rule = model->state().rules[0].rule;
    rule.enabled = false;
    model->changeRule(rule);
    settle([&] { return !model->state().rules[0].rule.enabled; });
    model->addApp(std::string("org.example.Chat"));
    model->addApp(std::string("org.example.chat"));
    settle([&] { return model->state().rules.size() == 2; });
    // Settles once more so no queued add can change the list after the check.
    pool.settle();
    EXPECT_EQ(values(), (std::vector<std::string>{"org.example.Chat", "org.example.chat"}));
}

TEST_F(IgnoreSettingsModelTest, DeletingAScheduleTurnsOffTheRulesThatUsedIt) {
    model->appear();
    const ScheduleDraft draft = model->newScheduleDraft();
    EXPECT_EQ(draft.schedule.name, "Evenings");
    EXPECT_EQ(draft.windows.size(), 5u);
    model->saveSchedule(draft.schedule, draft.windows);
    model->addApp(std::string("chat"));
    model->addWebsite("news.org");
    settle([&] { return model->state().rules.size() == 2 && model->state().schedules.size() == 1; });
    EXPECT_EQ(model->state().schedules[0].summary,
              QStringLiteral("Mon\u2013Fri 18:00\u201300:00"));
    // With the summary Mon–Fri 18:00–00:00, the windows {2, 1080, 0} to {6, 1080, 0} show day 2 is
    // Monday, 1080 minutes is 18:00 and an end of 0 is midnight.
    EXPECT_EQ(model->draftFor(model->state().schedules[0].schedule).windows,
              (std::vector<Window>{{2, 1080, 0}, {3, 1080, 0}, {4, 1080, 0}, {5, 1080, 0},
                                   {6, 1080, 0}}));

    for (const auto& row : model->state().rules) {
        IgnoreRule rule = row.rule;
        rule.scheduleID = draft.schedule.id;
        model->changeRule(rule);
    }
    // Waits for the second rule, the last one changed, to show the schedule before deleting it.
    settle([&] { return model->state().rules[1].rule.scheduleID.has_value(); });
    model->deleteSchedule(model->state().schedules[0].schedule);
    settle([&] { return model->state().schedules.empty(); });
    // Each rule that used the deleted schedule loses it and is also disabled.
    for (const auto& row : model->state().rules) {
        EXPECT_FALSE(row.rule.scheduleID.has_value());
        EXPECT_FALSE(row.rule.enabled);
    }
}

TEST_F(IgnoreSettingsModelTest, AFailedWriteShowsItsErrorUntilTheNextSuccess) {
    model->appear();
    execute("CREATE TRIGGER refuse BEFORE INSERT ON ignore_rule "
            "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
    model->addApp(std::string("chat"));
    // The aborted insert surfaces the database's message and triggers no refresh.
    settle([&] { return !model->state().errorMessage.isEmpty(); });
    EXPECT_TRUE(model->state().errorMessage.contains(QStringLiteral("the disk is full")));
    EXPECT_EQ(refreshes, 0);

    execute("DROP TRIGGER refuse");
    model->addApp(std::string("chat"));
    settle([&] { return model->state().rules.size() == 1; });
    // A later success clears the error without any other call.
    EXPECT_TRUE(model->state().errorMessage.isEmpty());
    EXPECT_EQ(refreshes, 1);
}

TEST_F(IgnoreSettingsModelTest, AFailedObservationStartsAgainWithTheNextWrite) {
    // Renaming the table makes the read that appear starts fail, so the pane shows an error
    // instead of rules.
    execute("ALTER TABLE ignore_rule RENAME TO ignore_rule_away");
    model->appear();
    settle([&] { return !model->state().errorMessage.isEmpty(); });

    execute("ALTER TABLE ignore_rule_away RENAME TO ignore_rule");
    // The next write starts observation again, and the new rule then shows.
    model->addWebsite("news.org");
    settle([&] { return model->state().rules.size() == 1; });
    EXPECT_TRUE(model->state().errorMessage.isEmpty());

    // Shown again after a failure, the pane observes again as well.
    execute("ALTER TABLE ignore_rule RENAME TO ignore_rule_away");
    // After a failed observation, hiding and showing the pane observes again: first failing while
    // the table is renamed, then listing the rule once it is restored.
    model->disappear();
    model->appear();
    settle([&] { return !model->state().errorMessage.isEmpty(); });
    execute("ALTER TABLE ignore_rule_away RENAME TO ignore_rule");
    model->disappear();
    model->appear();
    settle([&] { return model->state().rules.size() == 1; });
}

TEST_F(IgnoreSettingsModelTest, WithoutADatabaseNothingIsStoredOrShown) {
    // A model without a database accepts adds but stores, shows and refreshes nothing, and reports
    // no error.
    auto bare = makeModel(nullptr);
    bare->appear();
    bare->addApp(std::string("chat"));
    bare->addWebsite("news.org");
    pool.settle();
    EXPECT_TRUE(bare->state().rules.empty());
    EXPECT_TRUE(bare->state().errorMessage.isEmpty());
    EXPECT_EQ(refreshes, 0);
}

// Listed as the pane comes on screen, so that the Add menu has them when it first opens.
TEST_F(IgnoreSettingsModelTest, ListsTheRunningAppsOnceShown) {
    workspace.running = {{1, "zeta", "Zeta"}, {3, "alpha", "Alpha"}};
    model->appear();
    settle([&] { return model->state().runningApps.size() == 2; });
    // The listing is sorted, alpha before zeta, whatever the workspace order.
    EXPECT_EQ(model->state().runningApps[0].appID, "alpha");
}

// Each entry has a name to show, and the submenu always has a line: it never says that nothing
// runs before it knows.
TEST_F(IgnoreSettingsModelTest, TheRunningAppSubmenuShowsEntriesOrSaysWhyThereAreNone) {
    using Row = IgnoreSettingsModel::RunningAppRow;
    // A 300-character name is cut to 59 characters plus the ellipsis U+2026 in the shown label,
    // while the row's third field keeps the full name.
    const QString longName(300, QChar(u'w'));
    // Outside names keep their direction to themselves, the cut's ellipsis included.
    auto isolated = [](const QString& text) { return QChar(0x2068) + text + QChar(0x2069); };
    // Each case gives what runs, the rows expected in order, and the note. Our own kelto is left
    // out, an unnamed app shows its id and comes first, and with nothing left the note is No
    // Running Apps.
    const struct {
        std::vector<platform::RunningApplication> running;
        std::vector<Row> rows;
        QString note;
    } cases[] = {
        {{{1, "zeta", "Zeta"},
          {2, "kelto", "Kelto"},
          {3, "beta", std::nullopt},
          {4, "alpha", "Alpha & Co"}},
         {{"beta", isolated("beta"), "beta"},
          {"alpha", isolated("Alpha & Co"), "Alpha & Co"},
          {"zeta", isolated("Zeta"), "Zeta"}},
         ""},
        {{{1, "long", longName.toStdString()}},
         {{"long", isolated(QString(59, QChar(u'w')) + QChar(0x2026)), longName.toStdString()}},
         ""},
        {{}, {}, "No Running Apps"},
        {{{2, "kelto", "Kelto"}}, {}, "No Running Apps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note.toStdString() + std::to_string(c.rows.size()));
        workspace.running = c.running;
        model = makeModel(database.get());
        // Holding the pool keeps the listing unfinished, so the state must read Listing Running
        // Apps… with no rows rather than claim that none run.
        pool.hold();
        model->loadRunningApps();
        // Delivers anything already posted, so a result that came too early would show here.
        QCoreApplication::processEvents();
        EXPECT_TRUE(model->state().runningApps.empty());
        EXPECT_EQ(model->state().runningAppsNote, QStringLiteral("Listing Running Apps\u2026"));
        pool.release();
        pool.settle();
        EXPECT_EQ(model->state().runningApps, c.rows);
        EXPECT_EQ(model->state().runningAppsNote, c.note);
    }
    // Without a workspace to ask, nothing will come.
    EXPECT_EQ(IgnoreSettingsModel({}).state().runningAppsNote, QStringLiteral("No Running Apps"));
}

// An entry adds its own app once; one gone from the list since adds nothing.
TEST_F(IgnoreSettingsModelTest, ARunningAppEntryAddsItsApp) {
    workspace.running = {{1, "zeta", "Zeta"}, {3, "alpha", "Alpha"}};
    model->appear();
    settle([&] { return model->state().runningApps.size() == 2; });
    // The argument is a position in runningApps, sorted to alpha then zeta: 1 is zeta, the repeat
    // adds nothing, and 2 is past the end.
    model->addRunningApp(1);
    model->addRunningApp(1);
    model->addRunningApp(2);
    settle([&] { return model->state().rules.size() == 1; });
    pool.settle();
    EXPECT_EQ(values(), std::vector<std::string>{"zeta"});
}

// An app the desktop knows by its window class alone (no desktop file) is no uninstalled app:
// picked from Running App, its rule shows its name, also once it has quit; an id that is neither
// installed nor seen running still reads "Not installed".
TEST_F(IgnoreSettingsModelTest, AnAppKnownByItsWindowClassShowsItsName) {
    workspace.running = {{1, "xterm", "XTerm"}, {2, "org.gnome.Nautilus", "Files"}};
    model->appear();
    settle([&] { return model->state().runningApps.size() == 2; });
    model->addRunningApp(1);
    // Sorted by name, Files is at 0 and XTerm at 1.
    model->addRunningApp(0);
    model->addApp("gone");
    settle([&] { return model->state().rules.size() == 3; });
    auto textOf = [&](const std::string& value) {
        for (const auto& row : model->state().rules)
            if (row.rule.value == value) return row.text;
        return IgnoreRuleText{};
    };
    // xterm has no catalogue entry but was seen running, so its rule shows the running name.
    EXPECT_EQ(textOf("xterm"), (IgnoreRuleText{"XTerm", "Known by its window class"}));
    EXPECT_EQ(textOf("org.gnome.Nautilus"), (IgnoreRuleText{"Files", "org.gnome.Nautilus"}));
    EXPECT_EQ(textOf("gone"), (IgnoreRuleText{"gone", "Not installed"}));

    // With xterm no longer running, its rule keeps the name learned earlier.
    workspace.running = {};
    model->loadRunningApps();
    settle([&] { return model->state().runningApps.empty(); });
    EXPECT_EQ(textOf("xterm"), (IgnoreRuleText{"XTerm", "Known by its window class"}));
}

}  // namespace
}  // namespace kelto
