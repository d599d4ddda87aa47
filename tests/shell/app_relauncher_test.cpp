#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/app_relauncher.h"
#include "support/child_program.h"
#include "support/log_capture.h"
#include "support/scoped_environment.h"

namespace kelto {
namespace {

namespace fs = std::filesystem;

// A folder whose name would run commands if it ever became part of a shell script.
const std::string kHostileName =
    "a dir \"quoted\" $(touch ../spliced) `touch ../ticked` $HOME\nsecond line";

TEST(AppRelauncher, TheExecutablePathIsAnArgumentAndNeverPartOfTheScript) {
    const QString path = QString::fromStdString("/opt/" + kHostileName + "/kelto");
    auto command = AppRelauncher::command(4242, path);
    EXPECT_EQ(command.program, "/bin/sh");
    ASSERT_EQ(command.arguments.size(), 4);
    EXPECT_EQ(command.arguments[0], "-c");
    EXPECT_TRUE(command.arguments[1].contains("kill -0 4242 "));
    EXPECT_FALSE(command.arguments[1].contains("opt"));
    EXPECT_EQ(command.arguments[2], "relaunch");
    EXPECT_EQ(command.arguments[3], path);
}

// The waiter starts the executable only after the old process is gone, and nothing in the path
// runs.
TEST(AppRelauncher, StartsTheExecutableAgainOnceTheOldProcessHasEnded) {
    QTemporaryDir root;
    const fs::path folder = fs::path(root.path().toStdString()) / "inner" / kHostileName;
    fs::create_directories(folder);
    const fs::path started = fs::path(root.path().toStdString()) / "started";
    const fs::path executable = folder / "kelto";
    std::ofstream(executable) << "#!/bin/sh\necho \"$0\" > '" << started.string() << "'\n";
    fs::permissions(executable, fs::perms::owner_all);
    // The waiter's pause between its checks of the old process notes that it came.
    const fs::path tools = fs::path(root.path().toStdString()) / "tools";
    const fs::path waited = fs::path(root.path().toStdString()) / "waited";
    fs::create_directories(tools);
    std::ofstream(tools / "sleep")
        << "#!/bin/sh\ntouch '" << waited.string() << "'\nexec /bin/sleep \"$@\"\n";
    fs::permissions(tools / "sleep", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    testing::ScopedEnvironment environment("PATH",
                                           tools.string() + ":" + (path ? path : "/usr/bin:/bin"));

    // Commands spliced into the script would run here and touch files beside the folder.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(folder.string()));
    testing::ChildProgram old({"/bin/sleep", "600"}, testing::environmentWith({}));
    ASSERT_TRUE(old.started());
    int quits = 0;
    ASSERT_TRUE(AppRelauncher::relaunch(
        old.pid(), QString::fromStdString(executable.string()), [&] { ++quits; }, "/bin/sh"));
    EXPECT_EQ(quits, 1);
    // Once the waiter has found the old process alive and paused, nothing has started.
    ASSERT_TRUE(testing::waitUntil([&] { return fs::exists(waited); }));
    EXPECT_FALSE(fs::exists(started));

    old.signal(SIGTERM);
    old.exitCode();
    ASSERT_TRUE(testing::waitUntil([&] { return fs::exists(started); }));
    std::stringstream ran;
    ran << std::ifstream(started).rdbuf();
    EXPECT_EQ(ran.str(), executable.string() + "\n");
    EXPECT_FALSE(fs::exists(folder.parent_path() / "spliced"));
    EXPECT_FALSE(fs::exists(folder.parent_path() / "ticked"));
    QDir::setCurrent(previous);
}

TEST(AppRelauncher, AMissingShellIsLoggedAndTheProgramStays) {
    testing::LogCapture log("app");
    int quits = 0;
    EXPECT_FALSE(AppRelauncher::relaunch(
        getpid(), "/usr/bin/true", [&] { ++quits; }, "/nonexistent/sh"));
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(log.occurrences("Could not relaunch: "), 1) << log.text();
}

}  // namespace
}  // namespace kelto
