/*
 * Drives the settings sheets and panes as real widgets. It covers the website and schedule sheets'
 * input checks and signals, and the week editor's day order, edits and errors. It also covers the
 * ignore rule row's layout and the ignore pane's Running App submenu. Tests act through typing,
 * clicks and keys, then read results from QSignalSpy or the widgets' state. The ignore pane tests
 * settle a HeldPool so that the running-apps list has arrived before any entries are read.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <QToolButton>

#include "platform/fake/fake_workspace.h"
#include "settings/ignore_pane.h"
#include "settings/ignore_rule_row.h"
#include "settings/schedule_editor_sheet.h"
#include "settings/website_sheet.h"
#include "settings/week_schedule_editor.h"
#include "shell/kit/elided_label.h"
#include "shell/kit/inline_error.h"
#include "support/held_pool.h"

namespace kelto {
namespace {

TEST(WebsiteSheet, HandsBackOnlyAValidDomain) {
    WebsiteSheet sheet;
    QSignalSpy added(&sheet, &WebsiteSheet::websiteAdded);
    // A space makes the text no domain, so Add stays disabled and Return emits nothing.
    sheet.field()->setText(QStringLiteral("exa mple.com"));
    EXPECT_FALSE(sheet.addButton()->isEnabled());
    QTest::keyClick(sheet.field(), Qt::Key_Return);
    EXPECT_EQ(added.count(), 0);

    sheet.field()->setText(QStringLiteral("HTTPS://u:p@WWW.Example.COM:8080/a?b#c"));
    EXPECT_TRUE(sheet.addButton()->isEnabled());
    QTest::keyClick(sheet.field(), Qt::Key_Return);
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added[0][0].value<std::string>(), "example.com");
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST(ScheduleEditorSheet, SavesTheNameAsTypedOnlyWhenNotBlankAndCancelSaysNothing) {
    ScheduleDraft draft;
    draft.schedule.name = "Evenings";
    ScheduleEditorSheet sheet(draft, Calendar("UTC", "en_GB"));
    QSignalSpy saved(&sheet, &ScheduleEditorSheet::saved);
    // A name of only spaces disables Save, and Return then saves nothing.
    sheet.nameField()->clear();
    QTest::keyClicks(sheet.nameField(), QStringLiteral("   "));
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    QTest::keyClick(sheet.nameField(), Qt::Key_Return);
    EXPECT_EQ(saved.count(), 0);

    // The typed text follows the three spaces, and the saved name keeps them and the trailing
    // space untrimmed.
    QTest::keyClicks(sheet.nameField(), QStringLiteral("Late "));
    EXPECT_TRUE(sheet.saveButton()->isEnabled());
    sheet.saveButton()->click();
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved[0][0].value<Schedule>().name, "   Late ");

    ScheduleEditorSheet cancelled(draft, Calendar("UTC", "en_GB"));
    QSignalSpy none(&cancelled, &ScheduleEditorSheet::saved);
    // Rejecting emits no save.
    cancelled.reject();
    EXPECT_EQ(none.count(), 0);
}

TEST(WeekScheduleEditor, OneEditPerActionInTheLocalesDayOrder) {
    WeekScheduleEditor editor(Calendar("UTC", "en_GB"), QStringLiteral("Off"));
    editor.setWindows({{2, 540, 1020}});
    QSignalSpy edited(&editor, &WeekScheduleEditor::windowsEdited);
    // One switch per weekday, with Monday first under en_GB.
    auto switches = editor.findChildren<QCheckBox*>();
    ASSERT_EQ(switches.size(), 7);
    EXPECT_EQ(switches.front()->text(), QStringLiteral("Monday"));
    EXPECT_EQ(switches.back()->text(), QStringLiteral("Sunday"));
    // Index 1 is Tuesday (weekday 3). Switching it on adds a window with Monday's times and emits
    // exactly one edit.
    switches.at(1)->click();
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(editor.windows(),
              (std::vector<WeeklySchedule::Window>{{2, 540, 1020}, {3, 540, 1020}}));
}

// An edit that moves a range past the next one leaves the field on the range it edits: the
// next change through the same field changes the same range.
TEST(WeekScheduleEditor, AFieldStaysOnItsRangeWhenTheRangeMovesPastAnother) {
    using Windows = std::vector<WeeklySchedule::Window>;
    WeekScheduleEditor editor(Calendar("UTC", "en_GB"), QStringLiteral("Off"));
    editor.setWindows({{2, 540, 720}, {2, 780, 1020}});
    // Feeds each edit back through setWindows, as an owner would, so the editor is rebuilt from
    // its own output after every change.
    QObject::connect(&editor, &WeekScheduleEditor::windowsEdited, &editor,
                     [&](const Windows& windows) { editor.setWindows(windows); });
    auto fields = editor.findChildren<QTimeEdit*>();
    ASSERT_GE(fields.size(), 2);
    // The first time field is Monday's first start, 09:00.
    QTimeEdit* firstStart = fields.at(0);
    ASSERT_EQ(firstStart->time(), QTime(9, 0));

    // 14:00 is 840 minutes, past the second range's start of 780. The windows keep their order,
    // and the field still shows 14:00.
    firstStart->setTime(QTime(14, 0));
    EXPECT_EQ(editor.windows(), (Windows{{2, 840, 720}, {2, 780, 1020}}));
    EXPECT_EQ(firstStart->time(), QTime(14, 0));
    // The same field changes the same first window again, to 900.
    firstStart->setTime(QTime(15, 0));
    EXPECT_EQ(editor.windows(), (Windows{{2, 900, 720}, {2, 780, 1020}}));
}

TEST(WeekScheduleEditor, ShowsStoredRangesItCouldNotMakeAsNotValid) {
    using Windows = std::vector<WeeklySchedule::Window>;
    WeekScheduleEditor editor(Calendar("UTC", "en_GB"), QStringLiteral("Off"));
    // Collects the texts of the inline errors that are visible within the editor.
    const auto shownErrors = [&] {
        QStringList texts;
        for (auto* error : editor.findChildren<kit::InlineError*>()) {
            if (error->isVisibleTo(&editor)) texts << error->text();
        }
        return texts;
    };
    editor.setWindows({{2, 540, 1020}});
    EXPECT_EQ(shownErrors(), QStringList());

    // One window starts at 2000, past a day's 1440 minutes, and one has weekday 9; each gets its
    // own error.
    editor.setWindows({{2, 2000, 1020}, {9, 540, 1020}});
    const QStringList errors = shownErrors();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors.contains(QStringLiteral("not a valid time")));
    QSignalSpy edited(&editor, &WeekScheduleEditor::windowsEdited);
    // Clicks every button labelled Remove Them. Exactly one edit results: the weekday-9 window is
    // gone, and the Monday window with start 2000 is kept.
    for (auto* button : editor.findChildren<QToolButton*>()) {
        if (button->text() == QStringLiteral("Remove Them")) button->click();
    }
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(editor.windows(), (Windows{{2, 2000, 1020}}));
}

// However long a schedule's name, the "When" picker stays narrow enough for the rule's name.
TEST(IgnoreRuleRow, ALongScheduleNameLeavesTheRuleItsName) {
    Schedule schedule;
    schedule.id = "s";
    schedule.name = std::string(1000, 'W');
    IgnoreRule rule;
    rule.kind = IgnoreKind::domain;
    rule.value = "example.com";
    rule.scheduleID = "s";
    IgnoreRuleRow row;
    row.setRule(rule, {QStringLiteral("example.com"), QStringLiteral("And its subdomains")},
                {schedule});
    // The row gets a fixed width of 520 and is shown and laid out before any sizes are read.
    row.resize(520, row.sizeHint().height());
    row.show();
    QApplication::processEvents();
    auto* title = row.findChildren<kit::ElidedLabel*>().at(0);
    EXPECT_GE(title->width(), 150);
    auto* when = row.findChild<QComboBox*>();
    // The picker's shown text is cut with a trailing ellipsis, and a failure reports its length.
    EXPECT_TRUE(when->currentText().endsWith(QChar(0x2026))) << when->currentText().size();
    // The accessible text of item 1 still holds the long name, over 100 characters.
    EXPECT_GT(when->itemData(1, Qt::AccessibleTextRole).toString().size(), 100);
}

// The texts of the menu's shown entries, outside names without their isolates.
QStringList shownEntries(const QMenu* menu, bool enabled) {
    QStringList shown;
    for (QAction* entry : menu->actions()) {
        if (!entry->isVisible()) continue;
        // U+2068 and U+2069 are Unicode's first-strong isolate and pop-directional-isolate marks
        // around names.
        shown << entry->text().remove(QChar(0x2068)).remove(QChar(0x2069));
        // Every shown entry must match the caller's expected enabled state.
        EXPECT_EQ(entry->isEnabled(), enabled) << entry->text().toStdString();
    }
    return shown;
}

// Opens the Add menu and, by the Right key, its "Running App" submenu, once the pane's first
// list has come.
QMenu* openRunningAppSubmenu(IgnorePane& pane, testing::HeldPool& pool) {
    pane.show();
    // Settles so that the pane's first running-apps list has arrived before the menu opens.
    pool.settle();
    QMenu* add = pane.addMenu();
    add->popup(pane.mapToGlobal(QPoint(0, 0)));
    // Returns null if the menu never appears on screen, which the callers' ASSERT_TRUE turns into
    // a failure.
    if (!QTest::qWaitForWindowExposed(add)) return nullptr;
    pool.settle();
    QAction* running = add->actions().front();
    EXPECT_EQ(running->text(), QStringLiteral("Running App"));
    // Making Running App the active entry lets the Right key open its submenu, as a keyboard user
    // would.
    add->setActiveAction(running);
    QTest::keyClick(add, Qt::Key_Right);
    QMenu* submenu = running->menu();
    // Waits for the submenu to become visible and returns null on timeout.
    return QTest::qWaitFor([&] { return submenu->isVisible(); }) ? submenu : nullptr;
}

// The Add menu's "Running App", reached by the keyboard, opens on the running apps, or on a
// line that says there are none.
TEST(IgnorePane, TheRunningAppSubmenuOpensOnTheAppsOrSaysThereAreNone) {
    // In the first case, kelto, the given ownAppID, is left out and the rest sort by name. Its &
    // shows doubled, which a Qt menu reads as a literal ampersand rather than a shortcut mark.
    // With no apps, one disabled line is shown instead.
    const struct {
        std::vector<platform::RunningApplication> running;
        QStringList shown;
        bool enabled;
    } cases[] = {
        {{{1, "zeta", "Zeta"}, {2, "kelto", "Kelto"}, {3, "alpha", "Alpha & Co"}},
         {"Alpha && Co", "Zeta"},
         true},
        {{}, {"No Running Apps"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.join(", ").toStdString());
        // Each case builds a fresh pool, workspace and pane.
        testing::HeldPool pool;
        platform::FakeWorkspace workspace;
        workspace.running = c.running;
        IgnoreSettingsModel::Inputs inputs;
        inputs.workspace = &workspace;
        inputs.ownAppID = "kelto";
        inputs.environment = {currentDate, [] { return Calendar("UTC", "en_GB"); }, &pool};
        IgnorePane pane(inputs);
        QMenu* submenu = openRunningAppSubmenu(pane, pool);
        ASSERT_TRUE(submenu);
        EXPECT_EQ(shownEntries(submenu, c.enabled), c.shown);
        // Both menus are closed before the next case builds its pane.
        submenu->hide();
        pane.addMenu()->hide();
    }
}

// A list that comes while the submenu is open changes its entries in place: the submenu stays
// open and the entry under the pointer stays the same entry, now with the new list's app.
TEST(IgnorePane, ANewRunningAppsListLeavesTheOpenSubmenuInPlace) {
    testing::HeldPool pool;
    platform::FakeWorkspace workspace;
    workspace.running = {{1, "zeta", "Zeta"}, {3, "beta", "Beta"}};
    IgnoreSettingsModel::Inputs inputs;
    inputs.workspace = &workspace;
    inputs.environment = {currentDate, [] { return Calendar("UTC", "en_GB"); }, &pool};
    IgnorePane pane(inputs);
    QMenu* submenu = openRunningAppSubmenu(pane, pool);
    ASSERT_TRUE(submenu);
    // QPointer turns null if the entry is deleted, so later checks show whether the same QAction
    // outlives the new list.
    QPointer<QAction> hovered = submenu->activeAction();
    ASSERT_TRUE(hovered);
    // Beta, first by name, is the entry the Right key made active.
    ASSERT_EQ(hovered->text(), QStringLiteral("\u2068Beta\u2069"));

    workspace.running = {{1, "zeta", "Zeta"}, {2, "alpha", "Alpha"}, {3, "beta", "Beta"}};
    // A new list with Alpha sorting first is loaded while the submenu is open.
    pane.model().loadRunningApps();
    pool.settle();
    EXPECT_TRUE(submenu->isVisible());
    EXPECT_EQ(shownEntries(submenu, true), (QStringList{"Alpha", "Beta", "Zeta"}));
    ASSERT_TRUE(hovered);
    EXPECT_EQ(submenu->activeAction(), hovered.data());
    // The same QAction now reads Alpha, so entries are relabelled in order rather than rebuilt.
    EXPECT_EQ(hovered->text(), QStringLiteral("\u2068Alpha\u2069"));

    workspace.running = {};
    pane.model().loadRunningApps();
    pool.settle();
    EXPECT_TRUE(submenu->isVisible());
    // An empty list turns the open submenu into the single disabled No Running Apps line.
    EXPECT_EQ(shownEntries(submenu, false), QStringList{"No Running Apps"});
    submenu->hide();
    pane.addMenu()->hide();
}

}  // namespace
}  // namespace kelto
