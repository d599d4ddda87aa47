#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

#include "fake_window.h"
#include "tracking/providers/jetbrains_projects.h"
#include "support/log_capture.h"
#include "tracking/providers/jetbrains_provider.h"
#include "tracking/providers/recent_projects_parser.h"

namespace kelto {
namespace {

using Project = JetBrainsProjects::Project;

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// An entry of a recent-projects file.
std::string entry(const std::string& key, const std::string& frameTitle, const std::string& stamp) {
    return "<entry key=\"" + key + "\"><value><RecentProjectMetaInfo frameTitle=\"" + frameTitle +
           "\"><option name=\"activationTimestamp\" value=\"" + stamp +
           "\"/></RecentProjectMetaInfo></value></entry>";
}

std::string recentProjects(const std::string& entries) {
    return "<application><component name=\"RecentProjectsManager\"><option "
           "name=\"additionalInfo\"><map>" +
           entries + "</map></option></component></application>";
}

TEST(JetBrainsProvider, ParsesTitles) {
    using Parts = JetBrainsProvider::TitleParts;
    const std::pair<const char*, Parts> cases[] = {
        {"web \u2013 src/app/main.ts [web]", {"web", "src/app/main.ts"}},
        {"web \u2013 main.ts", {"web", "main.ts"}},
        {"web", {"web", std::nullopt}},
        {" web\t \u2013 a \u2013 b ", {"web", "a \u2013 b"}},
        {"web \u2013 a [b] [c]", {"web", "a [b]"}},
        {"web \u2013 [x]", {"web", "[x]"}},
        {"web \u2013  [module]", {"web", std::nullopt}},
        {"web \u2013 a [b] c", {"web", "a [b] c"}},
        {"web - main.ts", {"web - main.ts", std::nullopt}},
        {"web \u2014 main.ts", {"web \u2014 main.ts", std::nullopt}},
        {"web\u2013main.ts", {"web\u2013main.ts", std::nullopt}},
        {"\u2013 main.ts", {"\u2013 main.ts", std::nullopt}},
        {" \u2013 main.ts", {"", "main.ts"}},
    };
    for (const auto& [title, expected] : cases) {
        EXPECT_EQ(JetBrainsProvider::parse(title), expected) << title;
    }
}

TEST(RecentProjectsParser, ReadsEntries) {
    const std::string xml = recentProjects(
        entry("$USER_HOME$/code/web", "web \u2013 main.ts", "1700000000000") +
        "<entry key=\"/srv/$USER_HOME$/x\"><RecentProjectMetaInfo/>"
        "<option name=\"activationTimestamp\" value=\"12\"/>"
        "<RecentProjectMetaInfo frameTitle=\"first\"/><RecentProjectMetaInfo/></entry>"
        "<entry><RecentProjectMetaInfo frameTitle=\"no key\"/></entry>"
        "<RecentProjectMetaInfo frameTitle=\"outside\"/>"
        "<option name=\"activationTimestamp\" value=\"99\"/>"
        "<entry key=\"/outer\"><entry key=\"/inner\"><option name=\"ActivationTimestamp\" "
        "value=\"5\"/></entry><RecentProjectMetaInfo frameTitle=\"late\"/></entry>"
        "<Entry key=\"/case\"/>");
    EXPECT_EQ(RecentProjectsParser::parseData(xml, "/Users/me"),
              (std::vector<Project>{{"/Users/me/code/web", "web \u2013 main.ts", 1.7e12},
                                    {"/srv//Users/me/x", std::nullopt, 12},
                                    {"/outer", std::nullopt, 0}}));
}

TEST(RecentProjectsParser, BrokenFilesKeepTheEntriesBeforeTheFault) {
    const std::string good = entry("/a", "a", "1") + entry("/b", "b", "2");
    const std::string xml = recentProjects(good + entry("/c", "c", "3"));
    const std::string truncated = xml.substr(0, xml.find("/c") + 10);
    EXPECT_EQ(RecentProjectsParser::parseData(truncated, "/h").size(), 2u);
    EXPECT_EQ(RecentProjectsParser::parseData("<a><entry key=\"/x\"></b>" + good, "/h").size(), 0u);
    EXPECT_TRUE(RecentProjectsParser::parseData("", "/h").empty());
    EXPECT_TRUE(RecentProjectsParser::parseData("\xFF\xFE garbage", "/h").empty());
    EXPECT_TRUE(RecentProjectsParser::parse("/nonexistent/recentProjects.xml", "/h").empty());
}

TEST(RecentProjectsParser, AFileOverTheCapIsSkippedWithALogLine) {
    QTemporaryDir dir;
    const std::filesystem::path file = dir.filePath("recentProjects.xml").toStdString();
    const std::string xml = recentProjects(entry("/a", "a", "1"));
    writeFile(file, xml);
    EXPECT_EQ(RecentProjectsParser::parse(file, "/h").size(), 1u);

    // The same projects padded past the cap.
    writeFile(file, xml + std::string(RecentProjectsParser::kMaxFileBytes, ' '));
    testing::LogCapture log("tracking");
    EXPECT_TRUE(RecentProjectsParser::parse(file, "/h").empty());
    EXPECT_EQ(log.occurrences("Skipped the recent-projects file " + file.string()), 1)
        << log.text();
}

TEST(RecentProjectsParser, NeverFetchesExternalEntities) {
    QTemporaryDir dir;
    const std::filesystem::path secret = dir.filePath("secret.txt").toStdString();
    writeFile(secret, "SECRET");
    const std::string xml =
        "<!DOCTYPE application [<!ENTITY ext SYSTEM \"file://" + secret.string() +
        "\"><!ENTITY net SYSTEM \"http://127.0.0.1:9/x\">]>" +
        recentProjects(entry("/a", "a", "1") + "<entry key=\"/b\">&ext;&net;</entry>" +
                       entry("&ext;", "&net;", "2"));
    auto projects = RecentProjectsParser::parseData(xml, "/h");
    ASSERT_FALSE(projects.empty());
    EXPECT_EQ(projects[0].path, "/a");
    for (const Project& p : projects) {
        EXPECT_EQ(p.path.find("SECRET"), std::string::npos);
        EXPECT_EQ(p.frameTitle.value_or("").find("SECRET"), std::string::npos);
    }
}

TEST(RecentProjectsParser, Timestamps) {
    const std::pair<const char*, double> cases[] = {
        {"1700000000000", 1.7e12},
        {"-2.5", -2.5},
        {"+1e3", 1000},
        {"1E3", 1000},
        {"NaN", 0},
        {"nan", 0},
        {"inf", 0},
        {"1e400", 0},
        {" 5", 0},
        {"5 ", 0},
        {"", 0},
        {"+-1", 0},
        {"++1", 0},
        {"0x10", 0},
        {"abc", 0},
        {"12abc", 0},
        {".5", 0.5},
        {"-0", 0},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(RecentProjectsParser::timestamp(text), expected) << text;
    }
}

// Recent-project files in a temporary folder, read through a hand-moved clock.
struct ProjectsTest : ::testing::Test {
    QTemporaryDir dir;
    std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "recent.xml";
    int listings = 0;
    const Date start = dateFromSecondsSince1970(1'700'000'000);
    Date now = start;
    std::shared_ptr<JetBrainsProjects> projects = std::make_shared<JetBrainsProjects>(
        "/Users/me",
        [this] {
            ++listings;
            return std::vector<std::string>{file.string(), file.string() + ".missing"};
        },
        [this] { return now; });

    void write(const std::string& entries) { writeFile(file, recentProjects(entries)); }
};

TEST_F(ProjectsTest, LookupPrecedence) {
    write(entry("/Users/me/a/web", "web \u2013 x.ts", "5") +      // by title name
          entry("/Users/me/b/web", "site \u2013 y.ts", "9") +     // by folder name, later
          entry("/Users/me/c/site", "web \u2013 main.ts", "1") +  // by exact title
          entry("/Users/me/d/web", "web \u2013 z.ts", "5") +      // ties with the first
          entry("/Users/me/e/app", "app", "NaN") + entry("/Users/me/f/app", "app", "-1"));
    EXPECT_EQ(projects->path("web \u2013 main.ts", "web"), "/Users/me/c/site");
    EXPECT_EQ(projects->path("web \u2013 other.ts", "web"), "/Users/me/a/web");
    EXPECT_EQ(projects->path("x", "site"), "/Users/me/b/web");
    EXPECT_EQ(projects->path("app", "app"), "/Users/me/e/app");
    EXPECT_EQ(projects->path("none", "none"), std::nullopt);
    EXPECT_EQ(listings, 1);
}

TEST_F(ProjectsTest, ReloadsAtMostOnceAMinute) {
    write(entry("/Users/me/old", "old", "1"));
    EXPECT_EQ(projects->path("old", "old"), "/Users/me/old");
    write(entry("/Users/me/new", "new", "1"));
    now = start + 59.9;
    EXPECT_EQ(projects->path("new", "new"), std::nullopt);
    now = start - 3600;  // a clock set back keeps the list
    EXPECT_EQ(projects->path("old", "old"), "/Users/me/old");
    EXPECT_EQ(listings, 1);
    now = start + 60;
    EXPECT_EQ(projects->path("new", "new"), "/Users/me/new");
    EXPECT_EQ(projects->path("old", "old"), std::nullopt);
    EXPECT_EQ(listings, 2);
}

TEST(JetBrainsProjects, FindsTheIDEsFiles) {
    QTemporaryDir dir;
    const std::filesystem::path home = dir.path().toStdString();
    const std::string xml = recentProjects(entry("$USER_HOME$/p", "p", "1"));
    const auto support = home / "Library" / "Application Support";
    for (const auto& folder :
         {support / "JetBrains" / "WebStorm2024.1", support / "JetBrains" / "IntelliJIdea2023.3",
          support / "Google" / "AndroidStudio2024.1",
          home / ".config" / "JetBrains" / "PyCharm2024.1",
          home / ".config" / "Google" / "AndroidStudio2023.3",
          home / ".config" / "Google" / "Chrome"}) {
        writeFile(folder / "options" / "recentProjects.xml", xml);
    }
    std::filesystem::create_directories(support / "JetBrains" / "Toolbox" / "options");
    const auto files = JetBrainsProjects::recentProjectFiles(home.string());
    std::vector<std::string> relative;
    for (const auto& f : files) relative.push_back(std::filesystem::relative(f, home).string());
    EXPECT_EQ(
        relative,
        (std::vector<std::string>{
            "Library/Application Support/JetBrains/IntelliJIdea2023.3/options/recentProjects.xml",
            "Library/Application Support/JetBrains/WebStorm2024.1/options/recentProjects.xml",
            "Library/Application Support/Google/AndroidStudio2024.1/options/recentProjects.xml",
            ".config/JetBrains/PyCharm2024.1/options/recentProjects.xml",
            ".config/Google/AndroidStudio2023.3/options/recentProjects.xml"}));
    EXPECT_TRUE(JetBrainsProjects::recentProjectFiles((home / "nobody").string()).empty());
}

struct JetBrainsContextTest : ProjectsTest {
    FakeWindow fake;
    FakeRoots roots;
    JetBrainsProvider provider{ContextOptions{}, roots.resolver, projects, fake.accessibility};
    AppIdentity ide = fake.app("com.jetbrains.WebStorm", "WebStorm");

    JetBrainsContextTest() { write(entry("$USER_HOME$/code/web", "web", "1")); }

    ActivityContext titleWithRoot(const std::string& title) {
        auto context = *ActivityContext::title(title);
        context.root = "~/code/web";
        return context;
    }
};

TEST_F(JetBrainsContextTest, TheFileInsideTheProject) {
    const std::pair<const char*, ActivityContext> cases[] = {
        {"web \u2013 src/app/main.ts [web]",
         {ContextType::file, "~/code/web/src/app/main.ts", std::nullopt, "~/code/web",
          "web \u2013 src/app/main.ts [web]"}},
        {"web \u2013 /etc/hosts",
         {ContextType::file, "/etc/hosts", std::nullopt, "~/code/web", "web \u2013 /etc/hosts"}},
        {"web \u2013 main.ts", titleWithRoot("web \u2013 main.ts")},
        {"web", titleWithRoot("web")},
        {"other \u2013 src/a.ts", *ActivityContext::title("other \u2013 src/a.ts")},
    };
    for (const auto& [title, expected] : cases) {
        fake.setTitle(title);
        EXPECT_EQ(provider.context(ide), expected) << title;
    }
}

TEST_F(JetBrainsContextTest, TheDocumentWinsWithoutReadingTheFiles) {
    fake.setTitle("web \u2013 src/app/main.ts");
    fake.setDocument("file:///Users/me/code/web/README.md");
    EXPECT_EQ(provider.context(ide)->value, "~/code/web/README.md");
    EXPECT_EQ(listings, 0);
    fake.setDocument("");
    fake.setTitle(" ");
    EXPECT_EQ(provider.context(ide), std::nullopt);
    EXPECT_EQ(listings, 0);
}

TEST(JetBrainsProvider, ServesJetBrainsAndAndroidStudio) {
    auto projects =
        std::make_shared<JetBrainsProjects>("/h", [] { return std::vector<std::string>{}; });
    FakeRoots roots;
    JetBrainsProvider provider(ContextOptions{}, roots.resolver, projects, nullptr);
    EXPECT_TRUE(provider.canHandle("com.jetbrains.intellij"));
    EXPECT_TRUE(provider.canHandle("com.jetbrains.pycharm.ce"));
    EXPECT_TRUE(provider.canHandle("com.google.android.studio"));
    EXPECT_FALSE(provider.canHandle("com.google.android.studio.canary"));
    EXPECT_FALSE(provider.canHandle("com.jetbrains"));
    EXPECT_FALSE(provider.canHandle("com.JetBrains.intellij"));
}

}  // namespace
}  // namespace kelto
