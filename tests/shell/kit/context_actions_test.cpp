/*
 * Checks the context menu entries added for a value: which kinds may offer an open action, that
 * Copy is always offered, and that triggering the actions reaches the clipboard and the fake
 * workspace.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include "platform/fake/fake_workspace.h"
#include "shell/kit/context_actions.h"

namespace kelto::kit {
namespace {

QStringList titles(const QMenu& menu) {
    QStringList out;
    for (QAction* a : menu.actions()) out << a->text();
    return out;
}

TEST(ContextActionsTest, MenuOffersOpenOnlyWhereAllowedAndAlwaysCopy) {
    platform::FakeWorkspace workspace;
    struct Case {
        std::optional<ContextType> type;
        QString value;
        QStringList expected;
    };
    // Only a lowercase https URL opens in the browser. A file URL and an uppercase scheme get Copy
    // alone.
    const Case cases[] = {
        {ContextType::url, "https://example.com/a?b=1", {"Open in Browser", "Copy"}},
        {ContextType::url, "file:///etc/passwd", {"Copy"}},
        {ContextType::url, "HTTPS://example.com", {"Copy"}},
        {ContextType::folder, "~/src/R&D", {"Show in File Manager", "Copy"}},
        {ContextType::title, "Inbox & more", {"Copy"}},
        {std::nullopt, "x", {"Copy"}},
    };
    for (const auto& c : cases) {
        QMenu menu;
        addContextActions(menu, c.type, c.value, workspace);
        QStringList shown;
        // Qt menu text doubles a literal ampersand. Collapsing the pairs compares the wording a
        // user sees.
        for (const QString& t : titles(menu)) shown << QString(t).replace("&&", "&");
        EXPECT_EQ(shown, c.expected) << c.value.toStdString();
    }
}

TEST(ContextActionsTest, CopyReplacesTheClipboardAndOpenRevealsFiles) {
    platform::FakeWorkspace workspace;
    QMenu menu;
    addContextActions(menu, ContextType::file, "~/notes/<b>plan</b>.md", workspace);
    // Action 1 is Copy and action 0 the reveal, the order the cases above list. The copied text
    // keeps the tilde and the markup exactly.
    menu.actions().at(1)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "~/notes/<b>plan</b>.md");
    menu.actions().at(0)->trigger();
    ASSERT_EQ(workspace.revealedFiles.size(), 1u);
    // The revealed path has its tilde expanded, so only its end is compared and its start must not
    // be a tilde.
    EXPECT_TRUE(workspace.revealedFiles[0].ends_with("/notes/<b>plan</b>.md"));
    EXPECT_FALSE(workspace.revealedFiles[0].starts_with("~"));
    EXPECT_TRUE(workspace.openedURLs.empty());
}

}  // namespace
}  // namespace kelto::kit
