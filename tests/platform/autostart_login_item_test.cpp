/*
 * Exercises `AutostartLoginItem`, which keeps a desktop autostart entry for a command in a folder.
 * One test registers an entry for a shell script under a hostile folder name and has gio launch
 * it, then compares the argv the script records with the command. The rest check status against
 * the entry file's contents, creation and removal, links and pipes at or beside the entry, a
 * folder that cannot be made, and the choice of the standard folder from the environment.
 * Temporary folders come from QTemporaryDir, and ScopedEnvironment sets variables only for its
 * scope.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/linux/autostart_login_item.h"
#include "support/file_contents.h"
#include "support/scoped_environment.h"

namespace kelto::platform {
namespace {

using Status = LoginItem::Status;
namespace fs = std::filesystem;

// The desktop's own launcher starts the entry: a program in a folder whose name holds every
// character the quoting must protect, with arguments as awkward, gets exactly its argv and
// runs nothing it names.
TEST(AutostartLoginItem, TheDesktopStartsTheEntryWithTheSameArguments) {
    if (!fs::exists("/usr/bin/gio")) GTEST_SKIP() << "gio is not installed";
    QTemporaryDir root;
    const fs::path base = root.path().toStdString();
    const fs::path folder =
        base / "my dir \"q\" 'x' $(touch pwned) `touch pwned2` 100% back\\slash";
    fs::create_directories(folder);
    const fs::path program = folder / "kelto";
    const fs::path output = base / "argv";
    // The script writes $0 and each argument, each followed by a NUL byte, into a temporary file
    // and then renames it. The output file therefore appears only once complete, and the poll
    // below never reads half a list.
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\0' \"$a\"; done > "
                           << output << ".tmp && mv " << output << ".tmp " << output << "\n";
    // owner_all gives the owner execute permission, which the launch needs.
    fs::permissions(program, fs::perms::owner_all);

    // The first element is the program itself, matching the $0 the script records. The rest
    // include a desktop-entry field code, shell syntax, whitespace, a newline and an empty
    // argument, each of which must arrive unchanged.
    const std::vector<std::string> command = {
        program.string(), "--flag", "two words", "50%",         "%f",         "a\"b",
        "$(id)",          "~",      "tab\there", "line\nbreak", "semi;colon", ""};
    AutostartLoginItem item(base / "autostart", command);
    item.registerItem();
    EXPECT_EQ(item.status(), Status::enabled);

    // The entry was registered with the real environment; the launch runs with HOME and the XDG
    // folders inside the temporary root and with no session bus or display.
    testing::ScopedEnvironment environment({{"HOME", base.string()},
                                            {"XDG_CONFIG_HOME", (base / "config").string()},
                                            {"XDG_DATA_HOME", (base / "data").string()},
                                            {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
                                            {"DISPLAY", std::nullopt}});
    // Running from the root means any command substitution that got through would create its file
    // there, where the last two checks look. Output is discarded, so only the exit status counts.
    const std::string launch = "cd '" + base.string() + "' && /usr/bin/gio launch '" +
                               item.file().string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(launch.c_str()), 0) << kelto::testing::fileContents(item.file());
    // gio may return before the program has run, so the output file is polled every 20 ms for up
    // to 20 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(output) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(fs::exists(output)) << kelto::testing::fileContents(item.file());

    std::vector<std::string> argv;
    std::istringstream text(kelto::testing::fileContents(output));
    // Each argument ends in a NUL, so splitting on NUL yields them in order with the empty one
    // included: "a\0\0" gives "a" and "", then stops at the end.
    for (std::string argument; std::getline(text, argument, '\0');) argv.push_back(argument);
    EXPECT_EQ(argv, command) << kelto::testing::fileContents(item.file());
    EXPECT_FALSE(fs::exists(base / "pwned"));
    EXPECT_FALSE(fs::exists(base / "pwned2"));
}

TEST(AutostartLoginItem, IsEnabledWhileItsFileStandsAndTheDesktopHasNotSwitchedItOff) {
    QTemporaryDir root;
    const fs::path folder = fs::path(root.path().toStdString()) / "autostart";
    AutostartLoginItem item(folder, {"/usr/bin/kelto"});
    EXPECT_EQ(item.status(), Status::notRegistered);
    item.registerItem();
    EXPECT_EQ(item.status(), Status::enabled);
    // The entry file sits directly in the given folder and, for this command, is named
    // kelto.desktop.
    EXPECT_EQ(item.file(), folder / "kelto.desktop");

    const struct {
        const char* line;
        Status status;
    } cases[] = {
        {"Hidden=true", Status::notRegistered},
        {"X-GNOME-Autostart-enabled=false", Status::notRegistered},
        {"Hidden=false", Status::enabled},
    };
    // Each case overwrites the whole entry with a minimal one plus the line under test, so only
    // that line decides the status.
    for (const auto& c : cases) {
        std::ofstream(item.file()) << "[Desktop Entry]\nType=Application\nExec=kelto\n"
                                   << c.line << "\n";
        EXPECT_EQ(item.status(), c.status) << c.line;
    }

    item.unregisterItem();
    EXPECT_EQ(item.status(), Status::notRegistered);
    EXPECT_FALSE(fs::exists(item.file()));
    // Removing an entry that is already gone does not throw.
    EXPECT_NO_THROW(item.unregisterItem());
}

// What stands beside or at the entry is never written through nor waited on: a link where a
// temporary file could go keeps its target as it was, and a pipe as the entry reads as no entry.
TEST(AutostartLoginItem, NothingStandingThereIsFollowedOrWaitedOn) {
    QTemporaryDir root;
    const fs::path folder = fs::path(root.path().toStdString()) / "autostart";
    fs::create_directories(folder);
    AutostartLoginItem item(folder, {"/usr/bin/kelto"});
    const fs::path elsewhere = fs::path(root.path().toStdString()) / "elsewhere";
    std::ofstream(elsewhere) << "mine";
    // The link sits at the entry's name plus .tmp; a write through it would change the file
    // elsewhere.
    fs::create_symlink(elsewhere, fs::path(item.file()) += ".tmp");
    item.registerItem();
    EXPECT_EQ(testing::fileContents(elsewhere), "mine");
    // symlink_status looks at the entry itself, so this holds only if a regular file was put there
    // and not a link.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(item.file())));
    EXPECT_EQ(item.status(), Status::enabled);

    fs::remove(item.file());
    // A FIFO opened for reading blocks until a writer appears, so a status read that opened it
    // would hang here instead of reporting no entry.
    ASSERT_EQ(::mkfifo(item.file().c_str(), 0600), 0);
    EXPECT_EQ(item.status(), Status::notRegistered);
}

// Root writes anywhere, so the folder cannot be made because a file stands in its way.
TEST(AutostartLoginItem, AFolderThatCannotBeMadeIsAnErrorNamingIt) {
    QTemporaryDir root;
    const fs::path blocker = fs::path(root.path().toStdString()) / "config";
    // A regular file where a folder is needed blocks its creation whatever the permissions.
    std::ofstream(blocker) << "not a folder";
    AutostartLoginItem item(blocker / "autostart", {"/usr/bin/kelto"});
    try {
        item.registerItem();
        FAIL() << "no error";
    } catch (const std::exception& e) {
        // The message must contain the full path of the folder that could not be made.
        EXPECT_NE(std::string(e.what()).find((blocker / "autostart").string()), std::string::npos)
            << e.what();
    }
    // A failed registration leaves no entry behind.
    EXPECT_EQ(item.status(), Status::notRegistered);
}

TEST(AutostartLoginItem, LivesInTheConfigFolderOfTheUser) {
    testing::ScopedEnvironment environment(
        {{"HOME", "/home/someone"}, {"XDG_CONFIG_HOME", "/elsewhere/config"}});
    EXPECT_EQ(AutostartLoginItem::standardFolder(), fs::path("/elsewhere/config/autostart"));
    // A relative XDG_CONFIG_HOME is not used; the folder falls back to .config under HOME.
    testing::ScopedEnvironment relative("XDG_CONFIG_HOME", "config");
    EXPECT_EQ(AutostartLoginItem::standardFolder(), fs::path("/home/someone/.config/autostart"));
}

}  // namespace
}  // namespace kelto::platform
