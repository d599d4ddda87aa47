/*
 * Tests ProjectRootResolver against a fake file system made of folder listings. The fixture
 * supplies a lister that records every folder it is asked for, a locality check that rejects paths
 * under /net/, and a clock that reads `now`, which tests move to probe the cache. The cases cover
 * which marker names make a folder a root, which folders act as boundaries and are never listed,
 * paths that are not absolute, a five-minute cache, and clearing the cache at cacheLimit. One test
 * uses the real directory listing on a temporary tree.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "tracking/project_root_resolver.h"

namespace kelto {
namespace {

// A file system of folder listings; every listing is recorded.
class ResolverTest : public ::testing::Test {
protected:
    // Folder path to the names it holds; a folder missing from the map makes the listing fail with
    // nullopt.
    std::map<std::string, std::vector<std::string>> folders;
    // Every folder passed to the lister, in order, kept across all resolvers a test makes.
    std::vector<std::string> listed;
    Date now = dateFromSecondsSince1970(1'700'000'000.0);

    // Each call builds a resolver with an empty cache.
    std::unique_ptr<ProjectRootResolver> resolver(std::string home = "/home/me/") {
        return std::make_unique<ProjectRootResolver>(
            home,
            [this](const std::string& folder) -> std::optional<std::vector<std::string>> {
                listed.push_back(folder);
                auto it = folders.find(folder);
                if (it == folders.end()) return std::nullopt;
                return it->second;
            },
            [](const std::string& path) { return !path.starts_with("/net/"); },
            [this] { return now; });
    }
};

TEST_F(ResolverTest, Roots) {
    // By the table below, an outer ".git" wins over an inner package.json (mono), the nearest
    // marker wins when there is no ".git" (plain), and marker names match only in their exact case
    // (shout).
    folders = {
        {"/home/me/code/app", {"README.md", ".git", "src"}},
        {"/home/me/code/app/src", {"main.c"}},
        {"/home/me/code/mono", {".git", "package.json"}},
        {"/home/me/code/mono/pkgs/web", {"package.json", "src"}},
        {"/home/me/code/plain", {"package.json"}},
        {"/home/me/code/plain/pkgs/web", {"Cargo.toml"}},
        {"/home/me/code/ios", {"App.xcodeproj", "Sources"}},
        {"/home/me/code/shout", {"APP.XCODEPROJ", "Package.Swift"}},
        {"/home/me/code/gitfile", {".git"}},  // a worktree's ".git" is a file: a name is enough
        {"/home/me", {".git"}},
        {"/home", {".git"}},
        {"/media/me/Backup", {".git"}},
        {"/media/me/Backup/work/proj", {".git"}},
        {"/run/media/me/usb/p", {"go.mod"}},
        {"/mnt/data", {".git"}},
        {"/srv", {"package.json"}},
        {"/home/other/proj", {"pyproject.toml"}},
    };
    // A path, whether it names a folder, and the root expected, or nullopt for none.
    struct Case {
        const char* path;
        bool isDirectory;
        std::optional<std::string> root;
    } cases[] = {
        {"/home/me/code/app/src/main.c", false, "/home/me/code/app"},
        {"/home/me/code/app/src/", true, "/home/me/code/app"},
        {"/home/me/code/app/src/../src/./main.c", false, "/home/me/code/app"},
        {"/home/me/code/mono/pkgs/web/src", true, "/home/me/code/mono"},
        {"/home/me/code/plain/pkgs/web/src", true, "/home/me/code/plain/pkgs/web"},
        {"/home/me/code/ios/Sources/a.swift", false, "/home/me/code/ios"},
        {"/home/me/code/shout/x", false, std::nullopt},
        {"/home/me/code/gitfile/f", false, "/home/me/code/gitfile"},
        {"/home/me/notes.txt", false, std::nullopt},
        {"/home/me", true, std::nullopt},
        {"/media/me/Backup/work/proj/src/x.c", false, "/media/me/Backup/work/proj"},
        {"/media/me/Backup/work/y.c", false, std::nullopt},
        {"/run/media/me/usb/p/q/r.go", false, "/run/media/me/usb/p"},
        {"/mnt/data/f", false, std::nullopt},
        {"/srv/site/index.html", false, "/srv"},
        {"/home/other/proj/main.py", false, "/home/other/proj"},
        {"/", true, std::nullopt},
        {"/x", false, std::nullopt},
    };
    for (const auto& c : cases) {
        // A fresh resolver per case keeps earlier answers out of the cache, while `listed` still
        // gathers every case for the boundary check below.
        auto r = resolver();
        EXPECT_EQ(r->root(c.path, c.isDirectory), c.root) << c.path;
    }
    // Boundaries are never listed.
    for (const char* boundary :
         {"/home/me", "/home", "/media/me/Backup", "/media/me", "/media", "/mnt/data", "/"}) {
        EXPECT_EQ(std::count(listed.begin(), listed.end(), boundary), 0) << boundary;
    }
}

TEST_F(ResolverTest, PathsThatAreNotAbsoluteHaveNoRootAndAreNeverListed) {
    // Each relative name is given a ".git", so any listing of it would show up as a root.
    folders = {{"src", {".git"}}, {"", {".git"}}, {"~bob", {".git"}}, {"~", {".git"}}};
    auto r = resolver();
    for (const char* p : {"src/main.c", "~bob/x", "~/x", "~", "", "."}) {
        EXPECT_EQ(r->root(p, false), std::nullopt) << p;
        EXPECT_EQ(r->root(p, true), std::nullopt) << p;
    }
    EXPECT_TRUE(listed.empty());
}

TEST_F(ResolverTest, NonLocalVolumesAreNeverListed) {
    folders = {{"/net/share/proj", {".git"}}};
    auto r = resolver();
    // The path fails the locality check, so the answer comes without any listing.
    EXPECT_EQ(r->root("/net/share/proj/a.txt", false), std::nullopt);
    EXPECT_TRUE(listed.empty());
}

TEST_F(ResolverTest, AFolderOfManyEntries) {
    std::vector<std::string> many;
    // The marker comes last among 20001 names, so it is found only by scanning the whole listing.
    for (int i = 0; i < 20000; ++i) many.push_back("file" + std::to_string(i) + ".txt");
    many.push_back("pubspec.yaml");
    folders = {{"/home/me/big", many}};
    EXPECT_EQ(resolver()->root("/home/me/big/file1.txt", false), "/home/me/big");
}

TEST_F(ResolverTest, AnswersAreCachedForFiveMinutes) {
    folders = {{"/home/me/p", {".git"}}};
    const Date t0 = now;
    auto r = resolver();
    EXPECT_EQ(r->root("/home/me/p/a", false), "/home/me/p");
    EXPECT_EQ(r->root("/home/me/q/b", false), std::nullopt);
    // One listing each for /home/me/p and /home/me/q; /home/me is a boundary and is not listed.
    EXPECT_EQ(listed.size(), 2u);

    folders.clear();  // what changes on disk is not seen while the answers are fresh
    folders["/home/me/q"] = {".git"};
    now = t0 + 299.9;
    EXPECT_EQ(r->root("/home/me/p/other", false), "/home/me/p");
    // Served from the cached empty answer for /home/me/q, although the map now gives it a ".git".
    EXPECT_EQ(r->root("/home/me/q", true), std::nullopt);
    now = t0 - 1000.0;  // a clock that stepped back still finds the answers fresh
    EXPECT_EQ(r->root("/home/me/q/c", false), std::nullopt);
    EXPECT_EQ(listed.size(), 2u);

    now = t0 + 300.0;
    EXPECT_EQ(r->root("/home/me/q/c", false), "/home/me/q");
    EXPECT_EQ(r->root("/home/me/p/a", false), std::nullopt);
    // At exactly 300 s both answers are stale, so each folder is listed again: 2 + 2 = 4.
    EXPECT_EQ(listed.size(), 4u);
}

TEST_F(ResolverTest, AFullCacheIsEmptiedWhole) {
    auto r = resolver();
    for (std::size_t i = 0; i < ProjectRootResolver::cacheLimit; ++i) {
        r->root("/home/me/f" + std::to_string(i), true);
    }
    listed.clear();
    r->root("/home/me/f0", true);  // still cached
    EXPECT_TRUE(listed.empty());
    // Past cacheLimit answers the whole cache is cleared first, so "new" is listed once, then
    // answered from the cache, and f1 must be listed afresh.
    r->root("/home/me/new", true);  // the 2001st answer empties the cache first
    r->root("/home/me/new", true);
    r->root("/home/me/f1", true);
    EXPECT_EQ(listed, (std::vector<std::string>{"/home/me/new", "/home/me/f1"}));
}

TEST(ProjectRootResolver, ListsARealFolderTree) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    std::filesystem::path base = tmp.path().toStdString();
    std::filesystem::create_directories(base / "proj" / ".git");
    std::filesystem::create_directories(base / "proj" / "src");
    std::ofstream(base / "proj" / "src" / "main.cpp") << "int main() {}\n";
    // Uses the real directory reader and a locality check that accepts every path, with no clock
    // passed.
    ProjectRootResolver r(base.string(), ProjectRootResolver::contentsOfDirectory,
                          [](const std::string&) { return true; });
    EXPECT_EQ(r.root((base / "proj" / "src" / "main.cpp").string(), false),
              (base / "proj").string());
    // A folder that does not exist lists as nullopt, not as an empty vector.
    EXPECT_EQ(ProjectRootResolver::contentsOfDirectory((base / "missing").string()), std::nullopt);
    auto entries = ProjectRootResolver::contentsOfDirectory((base / "proj").string());
    ASSERT_TRUE(entries);
    EXPECT_EQ(std::set<std::string>(entries->begin(), entries->end()),
              (std::set<std::string>{".git", "src"}));
}

}  // namespace
}  // namespace kelto
