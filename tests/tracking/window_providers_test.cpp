/*
 * Tests the window context providers against fakes: the exact AppleScript texts, how a terminal
 * title yields a folder, and how the Finder, terminal and generic providers turn a focused window
 * into an ActivityContext. ProviderTest wires one FakeAutomationScripts into both the
 * AutomationAccess permission gate and the AppleScriptRunner. A test sets a bundle's permission
 * and a script's answer on `system`, calls context, and then checks the compile, run and
 * permission-check counters. FakeWindow supplies the focused window's title, document address and
 * accessibility tree, and FakeRoots marks folders as project roots by their marker files.
 */
#include <gtest/gtest.h>

#include "fake_window.h"
#include "platform/fake/fake_automation_scripts.h"
#include "tracking/providers/apple_script_runner.h"
#include "tracking/providers/automation_access.h"
#include "tracking/providers/finder_provider.h"
#include "tracking/providers/generic_window_provider.h"
#include "tracking/providers/terminal_provider.h"

namespace kelto {
namespace {

using platform::FakeElement;

using platform::AutomationScripts;

// Joins (indent, text) pairs with newlines so the expected scripts keep their nesting visible; for
// example {{0,"a"},{4,"b"}} gives "a\n    b", and the result has no trailing newline.
std::string lines(std::initializer_list<std::pair<int, const char*>> indentedLines) {
    std::string out;
    for (const auto& [spaces, text] : indentedLines) {
        if (!out.empty()) out += '\n';
        out += std::string(static_cast<std::size_t>(spaces), ' ') + text;
    }
    return out;
}

// The scripts are compared character for character and by length, so any edit to either text, even
// in whitespace, fails here until both sides agree.
TEST(Scripts, AreExactlyTheTwoTexts) {
    const std::string finder = lines({
        {0, "with timeout of 1 second"},
        {4, "tell application id \"com.apple.finder\""},
        {8, "if (count of Finder windows) is 0 then return \"\""},
        {8, "try"},
        {12, "return POSIX path of (target of front Finder window as alias)"},
        {8, "on error"},
        {12, "return \"\""},
        {8, "end try"},
        {4, "end tell"},
        {0, "end timeout"},
    });
    const std::string iTerm = lines({
        {0, "with timeout of 1 second"},
        {4, "tell application id \"com.googlecode.iterm2\""},
        {8, "tell current session of current window"},
        {12, "return variable named \"session.path\""},
        {8, "end tell"},
        {4, "end tell"},
        {0, "end timeout"},
    });
    EXPECT_EQ(FinderProvider::script, finder);
    EXPECT_EQ(FinderProvider::script.size(), 290u);
    EXPECT_EQ(TerminalProvider::iTermScript, iTerm);
    EXPECT_EQ(TerminalProvider::iTermScript.size(), 210u);
}

// The table fixes how a title gives a folder. Parts are split on em or en dashes, or on " - " with
// spaces ("x-/opt" gives nothing), and are trimmed of spaces and tabs. The first part that names a
// path wins, so "me@host:~/a — /b" gives "~/a" and "/b — me@host:~/a" gives "/b". "~user" forms
// count only after a user@host: prefix, and a space in the user part rejects the prefix. Text that
// names no path gives nothing.
TEST(TerminalProvider, PathInTitle) {
    // A 100 KiB prefix checks that a very long title still yields the path after it, both after a
    // dash and after a host prefix.
    const std::string longPrefix(100 * 1024, 'a');
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"me@host:~/src/app \u2014 zsh \u2014 80\u00D724", "~/src/app"},
        {"vim notes.txt - /etc", "/etc"},
        {"~/code \u2014 -zsh", "~/code"},
        {"deploy@web-1:/var/www \u2014 ssh", "/var/www"},
        {"x \u2013 /opt/en", "/opt/en"},
        {"me@host:~/a \u2014 /b", "~/a"},
        {"/b \u2014 me@host:~/a", "/b"},
        {"me@host:\t /srv \t \u2014 zsh", "/srv"},
        {"build - 12 warnings", std::nullopt},
        {"~", "~"},
        {"~bob/x", std::nullopt},
        {"u@h:~bob/x", "~bob/x"},
        {"user@host:", std::nullopt},
        {"a@b:c", std::nullopt},
        {"a@b:c \u2014 /tmp", "/tmp"},
        {"my title@host:/p", std::nullopt},
        {"x-/opt", std::nullopt},
        {"~user", std::nullopt},
        {"", std::nullopt},
        {" \u2014  \u2014 ", std::nullopt},
        {longPrefix + " \u2014 /tmp", "/tmp"},
        {longPrefix + "@h:/tmp", "/tmp"},
    };
    for (const auto& [title, expected] : cases) {
        // Only the first 60 bytes of each title go into the failure message, so the long-prefix
        // cases stay readable.
        EXPECT_EQ(TerminalProvider::path(title), expected) << title.substr(0, 60);
    }
}

// A window of a scriptable application and the scripting around it.
struct ProviderTest : ::testing::Test {
    // The fake focused window, which supplies its title, document address, accessibility tree and
    // app identities.
    FakeWindow fake;
    // Folders listed here count as project roots, keyed by absolute path, with the marker file
    // names they hold.
    FakeRoots roots;
    // One fake scripting system backs both the permission gate and the script runner, so its
    // permissions, answers and counters are shared by both.
    std::shared_ptr<platform::FakeAutomationScripts> system =
        std::make_shared<platform::FakeAutomationScripts>();
    std::shared_ptr<AutomationAccess> automation = std::make_shared<AutomationAccess>(system);
    std::shared_ptr<AppleScriptRunner> scripts = std::make_shared<AppleScriptRunner>(system);

    // Builds the expected folder context in the field order the expectations use: type, value,
    // domain (always none for folders), project root, then window title.
    ActivityContext folder(std::string value, std::optional<std::string> root,
                           std::optional<std::string> title) {
        return ActivityContext{ContextType::folder, std::move(value), std::nullopt, std::move(root),
                               std::move(title)};
    }
};

struct FinderTest : ProviderTest {
    FinderProvider provider{roots.resolver, automation, scripts, fake.accessibility};
    AppIdentity finder = fake.app("com.apple.finder", "Finder");
    const std::string script{FinderProvider::script};

    // Every Finder test's window is titled "Documents", and that title is the fallback context
    // whenever no folder is found.
    FinderTest() { fake.setTitle("Documents"); }
};

// The answer "/Users/me/Documents/\n" loses its trailing slash and newline and becomes
// home-relative. A root appears only once a folder above the path holds a marker.
TEST_F(FinderTest, TheFrontWindowsFolderWhenAllowed) {
    system->setPermission("com.apple.finder", AutomationScripts::kGranted);
    system->setScript(script, "/Users/me/Documents/\n");
    EXPECT_EQ(provider.context(finder), folder("~/Documents", std::nullopt, "Documents"));
    roots.folders["/Users/me/code/app"] = {".git"};
    system->setScript(script, "/Users/me/code/app/src/");
    EXPECT_EQ(provider.context(finder), folder("~/code/app/src", "~/code/app", "Documents"));
    // Two context calls compile the script only once, so the runner keeps the compiled text
    // between calls.
    EXPECT_EQ(system->compiles(script), 1);
}

// A file manager that shows its location field to the accessibility bus gives its folder; a
// field being typed in, a relative text or none at all leave the title.
TEST_F(FinderTest, TheFolderOfTheLocationFieldWithoutAScript) {
    // Only the text-role field gives the folder: the push button before it also holds a path but
    // is not read as a location. Thunar gets no script, so this result comes from the
    // accessibility tree alone.
    auto field = FakeElement::make({{"AXRole", "text"}, {"AXValue", "/Users/me/Documents/"}});
    auto button = FakeElement::make({{"AXRole", "push button"}, {"AXValue", "/Users/me"}});
    auto toolbar = FakeElement::make({{"AXRole", "AXToolbar"}});
    toolbar->setChildren({button, field});
    fake.window->setChildren({toolbar});
    const auto files = fake.app("org.xfce.thunar", "Thunar");
    EXPECT_EQ(provider.context(files), folder("~/Documents", std::nullopt, "Documents"));

    const struct {
        const char* what;
        std::map<std::string, FakeElement::Value> field;
    } cases[] = {
        {"typed in", {{"AXRole", "text"}, {"AXValue", "/Users/me/Doc"}, {"AXFocused", true}}},
        {"relative", {{"AXRole", "entry"}, {"AXValue", "Documents"}}},
        {"blank", {{"AXRole", "text"}, {"AXValue", "  "}}},
        {"no field", {{"AXRole", "label"}, {"AXValue", "/Users/me"}}},
    };
    // clear() drops every attribute before the case's own are set, so no case inherits AXFocused
    // or a value from the one before. A focused field, a relative value, a blank value and a label
    // role each leave only the title.
    for (const auto& c : cases) {
        field->clear();
        for (const auto& [name, value] : c.field) field->set(name, value);
        EXPECT_EQ(provider.context(files), ActivityContext::title("Documents")) << c.what;
    }
}

// Nautilus keeps its location field twelve levels below the window, after the path bar; the
// files shown come in a list whose items are never read, however many there are, so a field
// in it (a file being renamed) names no folder.
TEST_F(FinderTest, ADeepLocationFieldIsFoundAndListsOfFilesAreNotWalked) {
    auto list = FakeElement::make({{"AXRole", "table"}});
    std::vector<std::shared_ptr<FakeElement>> files;
    // Two hundred cells, then an entry holding a path, all inside a table; none of them may be
    // read at all (reads() stays 0).
    for (int i = 0; i < 200; ++i) files.push_back(FakeElement::make({{"AXRole", "table cell"}}));
    files.push_back(FakeElement::make({{"AXRole", "entry"}, {"AXValue", "/Users/me/renamed"}}));
    list->setChildren(files);
    auto field = FakeElement::make({{"AXRole", "text"}, {"AXValue", "/Users/me/Documents"}});
    auto chain = field;
    // Eleven nested panels put the field twelve levels below the window: panels at levels 1 to 11,
    // and the field at 12.
    for (int level = 0; level < 11; ++level) {
        auto panel = FakeElement::make({{"AXRole", "panel"}});
        panel->setChildren({chain});
        chain = panel;
    }
    const auto nautilus = fake.app("org.gnome.Nautilus", "Files");

    fake.window->setChildren({list, chain});
    EXPECT_EQ(provider.context(nautilus), folder("~/Documents", std::nullopt, "Documents"));
    for (const auto& file : files) EXPECT_EQ(file->reads(), 0);

    // With only the list left, the result is the title, and the list's items are still never read.
    fake.window->setChildren({list});
    EXPECT_EQ(provider.context(nautilus), ActivityContext::title("Documents"));
    for (const auto& file : files) EXPECT_EQ(file->reads(), 0);

    // One level deeper than that is beyond the search.
    auto deeper = FakeElement::make({{"AXRole", "panel"}});
    // One more panel puts the field at level thirteen, past the search depth, so only the title
    // remains.
    deeper->setChildren({chain});
    fake.window->setChildren({deeper});
    EXPECT_EQ(provider.context(nautilus), ActivityContext::title("Documents"));
}

TEST_F(FinderTest, TheTitleWithoutPermissionOrAnswer) {
    system->setScript(script, "/Users/me/Documents/");
    // Denied, consent required, not running, and an unknown code -1 all refuse. A new provider
    // with its own AutomationAccess is built for each code, and the script never runs for any of
    // them.
    for (int code : {AutomationScripts::kDenied, AutomationScripts::kConsentRequired,
                     AutomationScripts::kProcessNotRunning, -1}) {
        system->setPermission("com.apple.finder", code);
        FinderProvider notAllowed(roots.resolver, std::make_shared<AutomationAccess>(system),
                                  scripts, fake.accessibility);
        EXPECT_EQ(notAllowed.context(finder), ActivityContext::title("Documents")) << code;
    }
    EXPECT_EQ(system->runs(script), 0);

    system->setPermission("com.apple.finder", AutomationScripts::kGranted);
    // A blank answer counts as no folder, and a missing answer (a failed run) counts the same way.
    system->setScript(script, " ");  // no Finder window
    EXPECT_EQ(provider.context(finder), ActivityContext::title("Documents"));
    system->setScript(script, std::nullopt);
    EXPECT_EQ(provider.context(finder), ActivityContext::title("Documents"));

    // No focused window: nothing, before any script.
    fake.closeWindow();
    // With no focused window the result is empty, and the unchanged run count shows the window is
    // checked before any script runs.
    int runs = system->runs(script);
    EXPECT_EQ(provider.context(finder), std::nullopt);
    EXPECT_EQ(system->runs(script), runs);
}

struct TerminalTest : ProviderTest {
    TerminalProvider provider{roots.resolver, automation, scripts, fake.accessibility};
    const std::string script{TerminalProvider::iTermScript};
};

// A file address from the window's document wins over the path in the title, and it always gives a
// folder context; "package.json" marks the root.
TEST_F(TerminalTest, TheDocumentIsAlwaysAFolder) {
    roots.folders["/Users/me/code/app"] = {"package.json"};
    fake.setTitle("~/elsewhere \u2014 zsh");
    fake.setDocument("file:///Users/me/code/app");
    EXPECT_EQ(provider.context(fake.app("com.apple.Terminal")),
              folder("~/code/app", "~/code/app", "~/elsewhere \u2014 zsh"));
    // Other addresses, and file addresses that do not parse, are passed over.
    for (const char* document :
         {"https://example.com/", " file:///Users/me/code/app", "file:///bad%zz"}) {
        // An https address, a file address with a leading space, and one with a bad percent escape
        // are all skipped. The title's "~/elsewhere" is used instead, with no root because no
        // marker sits there.
        fake.setDocument(document);
        EXPECT_EQ(provider.context(fake.app("com.apple.Terminal")),
                  folder("~/elsewhere", std::nullopt, "~/elsewhere \u2014 zsh"))
            << document;
    }
}

TEST_F(TerminalTest, ITermSessionPathWhenAllowed) {
    fake.setTitle("~/code \u2014 -zsh");
    system->setPermission("com.googlecode.iterm2", AutomationScripts::kGranted);
    // The iTerm answer is trimmed and made home-relative, and it wins over the "~/code" in the
    // title.
    system->setScript(script, " /Users/me/work\n");
    EXPECT_EQ(provider.context(fake.app("com.googlecode.iterm2")),
              folder("~/work", std::nullopt, "~/code \u2014 -zsh"));
    // Other terminals never run it.
    EXPECT_EQ(provider.context(fake.app("net.kovidgoyal.kitty")),
              folder("~/code", std::nullopt, "~/code \u2014 -zsh"));
    // Exactly one run and one permission check after the kitty call show that only the iTerm
    // bundle triggers the script.
    EXPECT_EQ(system->runs(script), 1);
    EXPECT_EQ(system->permissionChecks("com.googlecode.iterm2"), 1);

    // An answer that is no absolute path is ignored.
    system->setScript(script, "~/work");
    // A relative answer such as "~/work" is rejected, so the title's folder is used.
    EXPECT_EQ(provider.context(fake.app("com.googlecode.iterm2")),
              folder("~/code", std::nullopt, "~/code \u2014 -zsh"));
}

TEST_F(TerminalTest, TitleFallbacks) {
    // Permission is never granted here, so the script's answer must not appear in any result.
    system->setScript(script, "/Users/me/work");  // not allowed: never run
    const std::pair<const char*, std::optional<ActivityContext>> cases[] = {
        {"~/code \u2014 -zsh", ActivityContext{ContextType::folder, "~/code", std::nullopt,
                                               std::nullopt, "~/code \u2014 -zsh"}},
        {"me@box:~bob/x \u2014 ssh", ActivityContext{ContextType::folder, "~bob/x", std::nullopt,
                                                     std::nullopt, "me@box:~bob/x \u2014 ssh"}},
        {"~", ActivityContext{ContextType::folder, "~", std::nullopt, std::nullopt, "~"}},
        {"build - 12 warnings", ActivityContext::title("build - 12 warnings")},
        {"  ", std::nullopt},
    };
    // A title path gives a folder with no root. A title without a path gives a title context, and
    // a blank title gives nothing.
    for (const auto& [title, expected] : cases) {
        fake.setTitle(title);
        EXPECT_EQ(provider.context(fake.app("com.googlecode.iterm2")), expected) << title;
    }
    EXPECT_EQ(system->runs(script), 0);
    fake.closeWindow();
    EXPECT_EQ(provider.context(fake.app("com.apple.Terminal")), std::nullopt);
}

TEST_F(ProviderTest, GenericWindowDocumentOrTitle) {
    // With no title the result is empty. A title is trimmed. A file address gives a file context
    // with the root found above it. An https address has its host lowercased and its query
    // dropped, and gives its domain. Text that is no address falls back to the title.
    GenericWindowProvider provider(ContextOptions{}, roots.resolver, fake.accessibility);
    AppIdentity editor = fake.app("org.example.editor");
    roots.folders["/Users/me/code/app"] = {".git"};
    EXPECT_EQ(provider.context(editor), std::nullopt);
    fake.setTitle(" main.c ");
    EXPECT_EQ(provider.context(editor), ActivityContext::title("main.c"));
    fake.setDocument("file:///Users/me/code/app/src/main.c");
    EXPECT_EQ(provider.context(editor), (ActivityContext{ContextType::file, "~/code/app/src/main.c",
                                                         std::nullopt, "~/code/app", "main.c"}));
    fake.setDocument("https://Example.com/a?b=1");
    EXPECT_EQ(provider.context(editor), (ActivityContext{ContextType::url, "https://example.com/a",
                                                         "example.com", std::nullopt, "main.c"}));
    fake.setDocument("no address");
    EXPECT_EQ(provider.context(editor), ActivityContext::title("main.c"));
    fake.closeWindow();
    EXPECT_EQ(provider.context(editor), std::nullopt);
}

// A known editor's first unsaved change marks its title: the document stays one activity.
TEST_F(ProviderTest, AnEditorsUnsavedMarkIsNoNewActivity) {
    // Known GTK-style editors lose one leading "*" (a lone "*" leaves nothing). KDE editors lose
    // one " *" at the end or before " — ", and a doubled space before " — " collapses. Code
    // editors lose one leading "● ". Apps are matched by id or by plain name, and unknown apps
    // keep their title unchanged.
    GenericWindowProvider provider(ContextOptions{}, roots.resolver, fake.accessibility);
    const struct {
        const char* app;
        const char* title;
        std::optional<std::string> recorded;
    } cases[] = {
        {"org.xfce.mousepad", "*Untitled 1 - Mousepad", "Untitled 1 - Mousepad"},
        {"org.xfce.mousepad", "Untitled 1 - Mousepad", "Untitled 1 - Mousepad"},
        {"Mousepad", "*notes.txt - Mousepad", "notes.txt - Mousepad"},
        {"org.gnome.gedit", "*todo.md (~/notes) - gedit", "todo.md (~/notes) - gedit"},
        {"Pluma", "*a.c (~/src) - Pluma", "a.c (~/src) - Pluma"},
        {"org.x.editor", "*b.txt (~) - Xed", "b.txt (~) - Xed"},
        {"geany", "*main.py - ~/code - Geany", "main.py - ~/code - Geany"},
        {"leafpad", " *list ", "list"},
        {"org.xfce.mousepad", "*", std::nullopt},
        // Once only, and only where a known editor puts it.
        {"org.xfce.mousepad", "**stars* - Mousepad", "*stars* - Mousepad"},
        {"org.example.editor", "*Untitled 1", "*Untitled 1"},
        {"org.gnome.gedit", "notes * draft", "notes * draft"},
        {"org.xfce.mousepad", "notes.txt *", "notes.txt *"},
        // KDE's editors: after the name, on the bus and in the window system's title, which
        // keeps the space before the mark of a saved document.
        {"org.kde.kate", "notes.txt *", "notes.txt"},
        {"org.kde.kate", "notes.txt", "notes.txt"},
        {"org.kde.kate", "notes.txt * — Kate", "notes.txt — Kate"},
        {"org.kde.kate", "notes.txt  — Kate", "notes.txt — Kate"},
        {"kwrite", "~/todo.md * — KWrite", "~/todo.md — KWrite"},
        {"org.kde.kate", "*", "*"},
        {"org.kde.kate", "a * b — Kate", "a * b — Kate"},
        {"org.kde.kate", "notes * — draft — Kate", "notes * — draft — Kate"},
        {"org.kde.kate", "*notes.txt — Kate", "*notes.txt — Kate"},
        {"org.example.editor", "notes.txt * — Editor", "notes.txt * — Editor"},
        // A document whose own name ends in " *": the caption's ending alone is the mark, so
        // saved and unsaved read alike on the bus and in the window system's title.
        {"org.kde.kate", "notes * ", "notes *"},
        {"org.kde.kate", "notes * *", "notes *"},
        {"org.kde.kate", "notes *  — Kate", "notes * — Kate"},
        {"org.kde.kate", "notes * * — Kate", "notes * — Kate"},
        {"org.kde.kate", "  — Kate", "— Kate"},
        // Visual Studio Code's default title begins with "● " while a file has unsaved changes.
        {"code", "\u25CF main.c - app - Visual Studio Code", "main.c - app - Visual Studio Code"},
        {"Code", "main.c - app - Visual Studio Code", "main.c - app - Visual Studio Code"},
        {"com.vscodium.codium", "\u25CF a.py - VSCodium", "a.py - VSCodium"},
        {"code", "\u25CF \u25CF x - Code", "\u25CF x - Code"},
        {"org.example.editor", "\u25CF notes", "\u25CF notes"},
    };
    for (const auto& c : cases) {
        fake.setTitle(c.title);
        EXPECT_EQ(provider.context(fake.app(c.app)), ActivityContext::title(c.recorded))
            << c.app << " " << c.title;
    }
    // A document's window shows its title without the mark too.
    fake.setTitle("*main.c - Mousepad");
    // With a file document, the file context carries the title without its mark as well.
    fake.setDocument("file:///Users/me/main.c");
    EXPECT_EQ(provider.context(fake.app("org.xfce.mousepad")),
              (ActivityContext{ContextType::file, "~/main.c", std::nullopt, std::nullopt,
                               "main.c - Mousepad"}));
}

}  // namespace
}  // namespace kelto
