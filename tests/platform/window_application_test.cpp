/*
 * Tests how a window is matched to its desktop application. DesktopApplications reads .desktop
 * files from folders in order of precedence, and identifyApplication combines a window's facts
 * with those entries and an optional owner. Two helpers turn an Exec line into a program name and
 * raw window-property bytes into valid UTF-8. The fixture builds a user folder over a system
 * folder, with overrides, hidden entries and non-application entries, so lookups by id and by
 * program can be checked against known answers.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

#include "platform/linux/desktop_applications.h"
#include "platform/linux/key_file.h"
#include "platform/linux/property_text.h"
#include "platform/linux/window_application.h"
#include "support/log_capture.h"

namespace kelto::platform {
namespace {

namespace fs = std::filesystem;

// Makes missing parent folders first, so nested entries such as kde4/editor.desktop can be
// written; an existing file is overwritten.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Two application folders: the user's, which takes precedence, and the system's.
class DesktopApplicationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        user_ = fs::path(dir_.path().toStdString()) / "user";
        system_ = fs::path(dir_.path().toStdString()) / "system";
        writeFile(system_ / "org.example.Notes.desktop",
                  "[Desktop Entry]\nType=Application\nName=Notes\nStartupWMClass=notes-app\n"
                  "Exec=/usr/bin/notes %U\n");
        writeFile(system_ / "firefox-esr.desktop",
                  "[Desktop Entry]\nType=Application\nName=Firefox ESR\n"
                  "Exec=/usr/lib/firefox-esr/firefox-esr %u\n");
        writeFile(system_ / "org.gnome.Nautilus.desktop",
                  "[Desktop Entry]\nType=Application\nName=Files\nExec=nautilus --new-window\n");
        // Placed in a subfolder, so its id joins folder and name with a dash, kde4-editor; the
        // Exec line must yield edit past env, its assignment and a quoted path holding a space.
        writeFile(system_ / "kde4/editor.desktop",
                  "[Desktop Entry]\nType=Application\nName=Editor\n"
                  "Exec=env LANG=C \"/opt/my editor/edit\" %f\n");
        // Two sandboxed apps start the same launcher: it names neither.
        writeFile(system_ / "com.example.A.desktop",
                  "[Desktop Entry]\nType=Application\nName=A\nExec=flatpak run com.example.A\n");
        writeFile(system_ / "com.example.B.desktop",
                  "[Desktop Entry]\nType=Application\nName=B\nExec=flatpak run com.example.B\n");
        // Hidden by the user's copy below, so it is found neither by id nor by program.
        writeFile(system_ / "gone.desktop",
                  "[Desktop Entry]\nType=Application\nName=Gone\nExec=gone\n");
        // Not of type Application, so it never becomes an entry.
        writeFile(system_ / "link.desktop", "[Desktop Entry]\nType=Link\nName=Link\n");
        // The user's copy hides the system's application and renames another.
        writeFile(user_ / "gone.desktop", "[Desktop Entry]\nType=Application\nHidden=true\n");
        writeFile(user_ / "org.example.Notes.desktop",
                  "[Desktop Entry]\nType=Application\nName=My Notes\nStartupWMClass=notes-app\n"
                  "Exec=notes\nIcon=/opt/notes/icon.svg\n");
        // Earlier folders win; the third folder does not exist, and reading must go on without it.
        apps_.emplace(std::vector<fs::path>{user_, system_, dir_.path().toStdString() + "/none"});
    }

    QTemporaryDir dir_;
    fs::path user_, system_;
    std::optional<DesktopApplications> apps_;
};

TEST_F(DesktopApplicationsTest, ReadsIdsNamesAndProgramsWithEarlierFoldersFirst) {
    auto* notes = apps_->byID("org.example.Notes");
    ASSERT_NE(notes, nullptr);
    // Every field comes from the user's copy: its name, its Exec reduced to the program notes, and
    // the icon the system copy lacks.
    EXPECT_EQ(*notes, (DesktopEntry{"org.example.Notes", "My Notes", "notes-app", "notes",
                                    "/opt/notes/icon.svg"}));
    auto* editor = apps_->byID("kde4-editor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->executable, "edit");
    EXPECT_EQ(apps_->byID("gone"), nullptr);
    EXPECT_EQ(apps_->byID("link"), nullptr);
    EXPECT_EQ(apps_->forExecutable("gone"), nullptr);
}

// A file with a huge line is skipped unread, and logged; one at the limit is still read.
TEST(DesktopApplicationsLimit, SkipsAndLogsFilesLargerThanTheLimit) {
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    auto fileOfSize = [&](const std::string& id, std::uintmax_t size) {
        const std::string head = "[Desktop Entry]\nType=Application\nName=";
        writeFile(folder / (id + ".desktop"),
                  head + std::string(size - head.size() - 1, 'x') + "\n");
        ASSERT_EQ(fs::file_size(folder / (id + ".desktop")), size);
    };
    // Traced: the head written before the name is 38 bytes and the line ends with one newline, so
    // a file of exactly the limit carries a name of kMaximumKeyFileBytes minus 39 bytes, which the
    // read name must match in full.
    fileOfSize("at-limit", kMaximumKeyFileBytes);
    fileOfSize("over-limit", kMaximumKeyFileBytes + 1);
    writeFile(folder / "small.desktop", "[Desktop Entry]\nType=Application\nName=Small\n");
    kelto::testing::LogCapture log("app");
    const DesktopApplications apps({folder});
    ASSERT_NE(apps.byID("at-limit"), nullptr);
    EXPECT_EQ(apps.byID("at-limit")->name->size(), kMaximumKeyFileBytes - 39);
    EXPECT_EQ(apps.byID("over-limit"), nullptr);
    ASSERT_NE(apps.byID("small"), nullptr);
    // Only the file over the limit is logged, once, though the other two are read.
    EXPECT_EQ(log.occurrences("over-limit.desktop"), 1);
    EXPECT_EQ(log.occurrences("at-limit.desktop"), 0);
}

// Window facts are given as application id, instance, class and program of the process. The id
// comes first, and an id or class with no desktop file still names the application, with the class
// as its name. A window matched in the desktop files by StartupWMClass beats its owner, and an
// owner with an id beats the bare class. The instance serves only when there is no class, and
// empty names count as absent.
TEST_F(DesktopApplicationsTest, IdentifiesTheApplicationOfAWindow) {
    struct Case {
        const char* what;
        WindowFacts window;
        WindowApplication expected;
        // The application of the window or process it belongs to.
        std::optional<WindowApplication> owner{};
    } cases[] = {
        {"GTK application id first",
         {"org.example.Notes", "other", "Other", "other"},
         {"org.example.Notes", "My Notes"}},
        {"GTK id without a desktop file",
         {"org.example.Unknown", "unknown", "Unknown", std::nullopt},
         {"org.example.Unknown", "Unknown"}},
        {"StartupWMClass",
         {std::nullopt, "notes-app", "Notes-app", "x"},
         {"org.example.Notes", "My Notes"}},
        {"desktop id equal to the class in any case",
         {std::nullopt, "org.gnome.nautilus", "org.gnome.Nautilus", "nautilus"},
         {"org.gnome.Nautilus", "Files"}},
        {"program of the process",
         {std::nullopt, std::nullopt, std::nullopt, "edit"},
         {"kde4-editor", "Editor"}},
        {"a shared launcher names nothing",
         {std::nullopt, "a", "A-Window", "flatpak"},
         {"A-Window", "A-Window"}},
        {"window class last", {std::nullopt, "calc", "Calc", "calc"}, {"Calc", "Calc"}},
        {"instance when there is no class",
         {std::nullopt, "calc", std::nullopt, std::nullopt},
         {"calc", std::nullopt}},
        {"nothing known", {}, {}},
        {"a browser keeps the desktop's id and name",
         {std::nullopt, "Navigator", "firefox-esr", "firefox-esr"},
         {"firefox-esr", "Firefox ESR"}},
        {"the instance part is no id while there is a class",
         {std::nullopt, "kitty", "Xmessage", "xmessage"},
         {"Xmessage", "Xmessage"}},
        {"empty names name nothing", {"", "", "", "unknown-program"}, {}},
        {"its own application before the one it belongs to",
         {std::nullopt, "notes-app", "Notes-app", "x"},
         {"org.example.Notes", "My Notes"},
         WindowApplication{"org.example.Other", "Other"}},
        {"the application it belongs to before its class",
         {std::nullopt, "calc", "Calc", "calc"},
         {"org.example.Other", "Other"},
         WindowApplication{"org.example.Other", "Other"}},
        {"an owner without an id names nothing",
         {std::nullopt, "calc", "Calc", "calc"},
         {"Calc", "Calc"},
         WindowApplication{std::nullopt, "Other"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(identifyApplication(c.window, *apps_, c.owner), c.expected) << c.what;
    }
}

// Exec lines reduce to the base name of their program: quotes are honoured, field codes are
// dropped, and env with its NAME=value words is skipped whether written bare or as a path. A line
// with no program left gives nothing.
TEST(CommandExecutable, TakesTheProgramOfACommandLine) {
    struct Case {
        const char* exec;
        std::optional<std::string> expected;
    } cases[] = {
        {"/usr/bin/foo %U", "foo"},
        {"foo", "foo"},
        {"\"/opt/My App/run\" --x", "run"},
        {"env A=1 B=2 /usr/bin/bar", "bar"},
        {"/usr/bin/env A=1 bar", "bar"},
        {"env", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(commandExecutable(c.exec), c.expected) << c.exec;
}

// Latin-1 bytes are recoded to UTF-8, bytes that are not valid UTF-8 become the replacement
// character, and text ends at the first NUL. Only when the read was cut short is an incomplete
// final character dropped rather than replaced, while a complete one at the end is kept.
TEST(PropertyText, GivesValidTextOfAnyBytes) {
    using namespace std::string_literals;
    struct Case {
        std::string bytes;
        bool latin1;
        bool truncated;
        std::string expected;
    } cases[] = {
        {"Inbox \xE2\x80\x93 Mail", false, false, "Inbox \xE2\x80\x93 Mail"},
        {"caf\xE9", true, false, "caf\xC3\xA9"},
        {"bad \xFF byte", false, false, "bad \xEF\xBF\xBD byte"},
        {"up to\0 the NUL"s, false, false, "up to"},
        // A character cut by the read limit is dropped, not replaced.
        {"ab\xE2\x80", false, true, "ab"},
        {"ab\xF0\x9F\x98", false, true, "ab"},
        {"ab\xC3\xA9", false, true, "ab\xC3\xA9"},
        {"ab\xE2\x80", false, false, "ab\xEF\xBF\xBD"},
        {"", false, false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(propertyText(c.bytes, c.latin1, c.truncated), c.expected) << c.bytes;
    }
}

}  // namespace
}  // namespace kelto::platform
