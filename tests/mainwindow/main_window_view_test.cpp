/*
 * Drives the main window view through its model, sidebar, toolbar actions, keyboard shortcuts and
 * popovers, and checks the window title, the toolbar's states and texts, and which section screen
 * is present. Every test builds its view through makeView, which installs a recording screen
 * factory for each sidebar item and counts builds per section, so a test can see when a screen is
 * made or thrown away and what selections and search tokens reach it. The environment closures
 * read the fixture's now and calendar fields on every call, so a test moves the clock or the zone
 * just by assigning them. Tests that need focus or painting show the window and wait for it, and
 * screens, sheets and popovers are checked as gone only after deferred deletions are flushed.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QToolButton>

#include <map>
#include <memory>
#include <vector>

#include "mainwindow/date_popover.h"
#include "mainwindow/main_window_view.h"
#include "mainwindow/past_activity_status.h"
#include "mainwindow/period_toolbar.h"
#include "mainwindow/toolbar_slot.h"
#include "platform/fake/fake_system_info.h"
#include "platform/fake/fake_user_defaults.h"
#include "platform/fake/fake_workspace.h"
#include "shell/kit/content_unavailable.h"
#include "shell/kit/preferences.h"
#include "shell/kit/dialog_presenter.h"
#include "shell/kit/segmented_control.h"
#include "shell/past_activity_updates.h"
#include "shell/ui_preferences.h"
#include "storage/app_database.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }
QT_END_NAMESPACE

namespace kelto {
namespace {

// A screen that remembers what the window told it and puts one item into the toolbar.
class RecordingScreen : public SectionScreen {
public:
    // The selection and token the screen is built with become the first entries of selections and
    // tokens, so any later entry is a change the window pushed; preferences and workspace are kept
    // as addresses so tests can compare identity.
    RecordingScreen(const SectionInputs& inputs, QWidget* parent)
        : SectionScreen(parent), section(inputs.section), selections{inputs.selection},
          tokens{inputs.searchFocusToken}, showDay(inputs.showDay),
          openTimeline(inputs.openTimeline), preferences(&inputs.preferences),
          workspace(&inputs.workspace), environment(inputs.environment) {
        // Parented to the screen, so the action goes when the screen is deleted, which lets a test
        // see that a discarded screen's toolbar item disappears too.
        toolbarItem = new QAction(QStringLiteral("Screen item"), this);
        // Puts the item into the window's toolbar, where tests look for it while this screen is
        // current.
        inputs.toolbar.addAction(toolbarItem);
    }
    void setSelection(const PeriodSelection& selection) override {
        // Appends each selection pushed after construction; a screen that never hears a change
        // keeps exactly one entry.
        selections.push_back(selection);
    }
    void setSearchFocusToken(std::int64_t token) override { tokens.push_back(token); }

    SidebarItem section;
    std::vector<PeriodSelection> selections;
    std::vector<std::int64_t> tokens;
    std::function<void(Date)> showDay;
    std::function<void(Date)> openTimeline;
    QAction* toolbarItem;
    kit::Preferences* preferences;
    platform::Workspace* workspace;
    // A copy of the window's environment, but its closures still read the fixture's fields, so a
    // later change to the calendar or clock shows through it.
    kit::Environment environment;
};

class MainWindowViewTest : public ::testing::Test {
protected:
    // Sunday 13 December 2026, noon, in New York.
    Calendar calendar{"America/New_York", "en_US"};
    // Declared after calendar because members initialise in declaration order and this reads it;
    // system, defaults and workspace likewise come before what is built over them.
    Date now = calendar.date(2026, 12, 13, 12);
    platform::FakeSystemInfo system;
    std::unique_ptr<AppDatabase> database = AppDatabase::inMemory("Test", system);
    platform::FakeUserDefaults defaults;
    kit::Preferences preferences{defaults};
    platform::FakeWorkspace workspace;
    PastActivityUpdates pastActivity;
    // Counts factory calls per section; operator[] reads zero for a section never built, and an
    // empty map means no screen was ever made.
    std::map<SidebarItem, int> builds;

    std::unique_ptr<MainWindowView> makeView(MainWindowServices services) {
        auto view = std::make_unique<MainWindowView>(
            std::move(services),
            kit::Environment{[this] { return now; }, [this] { return calendar; }});
        // Installs a factory for every sidebar item, so whichever section the view opens on is
        // built as a recording screen.
        for (SidebarItem item : allCases<SidebarItem>()) {
            view->setScreenFactory(item, [this](const SectionInputs& in, QWidget* parent) {
                ++builds[in.section];
                return new RecordingScreen(in, parent);
            });
        }
        return view;
    }
    std::unique_ptr<MainWindowView> makeView() {
        // No startup error, the fixture's database, the third field left null, then preferences,
        // workspace and past activity updates; tests pass shorter lists to leave the trailing
        // fields at their defaults.
        return makeView(
            {std::nullopt, database.get(), nullptr, &preferences, &workspace, &pastActivity});
    }
    static RecordingScreen* screenOf(const MainWindowView& view) {
        // Null when the view has no screen, or when its screen is not a recording one.
        return dynamic_cast<RecordingScreen*>(view.screen());
    }
    // Tooltips are markup that shows the text literally.
    static QString tip(QAction* action) {
        // Parses the tooltip's markup and keeps the plain text, so comparisons ignore tags and
        // escaped characters.
        return QTextDocumentFragment::fromHtml(action->toolTip()).toPlainText();
    }
};

TEST_F(MainWindowViewTest, AScreenGetsTheWindowsPreferencesWorkspaceAndEnvironment) {
    auto view = makeView();
    RecordingScreen* screen = screenOf(*view);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->preferences, &preferences);
    EXPECT_EQ(screen->workspace, &workspace);
    // The environment is read anew at each question: a later zone reaches the screen.
    calendar = Calendar("Asia/Tokyo");
    EXPECT_EQ(screen->environment.calendar().timeZoneId(), "Asia/Tokyo");
    // The clock is unchanged, so the screen still reads the fixture's noon.
    EXPECT_EQ(screen->environment.now(), now);

    // Without a workspace, or without the past activity updates, no screen is built.
    auto bare = makeView({std::nullopt, database.get(), nullptr, &preferences, nullptr,
                          &pastActivity});
    EXPECT_FALSE(bare->screen());
    // Past activity is left out of the list, so it takes its default.
    auto unshown = makeView({std::nullopt, database.get(), nullptr, &preferences, &workspace});
    EXPECT_FALSE(unshown->screen());
}

TEST_F(MainWindowViewTest, SidebarAndSectionFollowEachOther) {
    auto view = makeView();
    QListWidget* sidebar = view->sidebar();
    // Six rows, Today first and Search last; the view opens on row 1, Timeline.
    ASSERT_EQ(sidebar->count(), 6);
    EXPECT_EQ(sidebar->item(0)->text(), "Today");
    EXPECT_EQ(sidebar->item(5)->text(), "Search");
    EXPECT_FALSE(sidebar->item(3)->icon().isNull());
    EXPECT_GE(sidebar->parentWidget()->minimumWidth(), 180);
    EXPECT_EQ(sidebar->currentRow(), 1);  // Timeline

    // Selecting a row in the widget moves the model to Reports and retitles the window; showSearch
    // below checks the other direction, model to sidebar.
    sidebar->setCurrentRow(4);
    EXPECT_EQ(view->model().section(), SidebarItem::reports);
    EXPECT_EQ(view->windowTitle(), "Reports");

    view->model().showSearch();
    EXPECT_EQ(sidebar->currentRow(), 5);
    EXPECT_EQ(view->windowTitle(), "Search");

    // With no row selected there is no section, no screen and the plain application title, and the
    // period picker stays visible.
    sidebar->clearSelection();
    EXPECT_EQ(view->model().section(), std::nullopt);
    EXPECT_EQ(view->screen(), nullptr);
    EXPECT_EQ(view->windowTitle(), "Kelto");
    EXPECT_TRUE(view->periodToolbar().pickerAction()->isVisible());
}

TEST_F(MainWindowViewTest, ScreensAreBuiltOnEntryDiscardedOnLeavingAndHearOnlyChanges) {
    auto view = makeView();
    // Timeline shows a day whatever period is stored, so storing a week sends its screen nothing
    // new.
    view->model().setPeriod(Period::week);
    ASSERT_NE(screenOf(*view), nullptr);
    EXPECT_EQ(builds[SidebarItem::timeline], 1);
    // The first entry is the selection the screen was built with: a day anchored at now.
    EXPECT_EQ(screenOf(*view)->selections.front(), (PeriodSelection{Period::day, now}));
    EXPECT_TRUE(screenOf(*view)->selections.size() == 1) << "a stored week is no news to a day";

    // Today and Reports show the same kind of screen, never the same one.
    view->model().setSection(SidebarItem::today);
    // QPointer nulls itself when the object is deleted, which is how the next checks see the
    // screen and its action go.
    QPointer<RecordingScreen> today = screenOf(*view);
    QPointer<QAction> todayItem = today->toolbarItem;
    EXPECT_TRUE(view->toolbar()->actions().contains(todayItem.data()));
    view->model().setSection(SidebarItem::reports);
    // Screens are dropped with deferred deletion, so pending deletions are flushed before checking
    // that they are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(today.isNull());
    EXPECT_TRUE(todayItem.isNull());
    EXPECT_EQ(builds[SidebarItem::today], 1);
    EXPECT_EQ(builds[SidebarItem::reports], 1);
    // Reports shows the stored period, so its screen is built with the week set earlier.
    EXPECT_EQ(screenOf(*view)->selections.front().period, Period::week);
    // Exactly one copy of the new screen's item sits in the toolbar.
    EXPECT_EQ(view->toolbar()->actions().count(screenOf(*view)->toolbarItem), 1);

    // Back on a week moves the anchor seven days, from the 13th to the 6th; the screen hears the
    // change and is not rebuilt.
    view->model().goBack();
    EXPECT_EQ(screenOf(*view)->selections.back(),
              (PeriodSelection{Period::week, calendar.date(2026, 12, 6, 12)}));
    EXPECT_EQ(builds[SidebarItem::reports], 1);

    // The Search screen hears every new token; opening a result goes to that day's Timeline.
    view->model().showSearch();
    // The second call stays on Search, so no screen is built; token 1 came in the build inputs and
    // token 2 through setSearchFocusToken.
    view->model().showSearch();
    RecordingScreen* search = screenOf(*view);
    EXPECT_EQ(search->tokens, (std::vector<std::int64_t>{1, 2}));
    const Date found = calendar.date(2026, 11, 2, 9, 30);
    // The callback from the screen's inputs switches to Timeline on a day anchored at the found
    // time, 9:30 kept as given.
    search->openTimeline(found);
    EXPECT_EQ(view->model().section(), SidebarItem::timeline);
    EXPECT_EQ(screenOf(*view)->selections.front(), (PeriodSelection{Period::day, found}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(MainWindowViewTest, TodayTitleFollowsTheDay) {
    auto view = makeView();
    view->model().setSection(SidebarItem::today);
    EXPECT_EQ(view->windowTitle(), "Today");
    // Stepping back from today turns the title from Today to Day Summary; Today brings it back.
    view->periodToolbar().previousAction()->trigger();
    EXPECT_EQ(view->windowTitle(), "Day Summary");
    view->periodToolbar().todayAction()->trigger();
    EXPECT_EQ(view->windowTitle(), "Today");
    view->model().setSection(SidebarItem::timeline);
    EXPECT_EQ(view->windowTitle(), "Timeline");
}

TEST_F(MainWindowViewTest, ClockTextsCatchUpWhenTheWindowIsActivatedAfterMidnight) {
    // A fraction of a second before the day ends, so the view first opens on the still-current
    // day.
    now = calendar.date(2026, 12, 13, 23, 59, 59) + 0.999;
    auto view = makeView();
    view->model().setSection(SidebarItem::today);
    QWidget other;
    // Shows the view, then activates a second window last, so the view ends up inactive while the
    // clock is moved.
    for (QWidget* window : {static_cast<QWidget*>(view.get()), &other}) {
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    EXPECT_EQ(view->windowTitle(), "Today");
    EXPECT_FALSE(view->periodToolbar().nextAction()->isEnabled());

    // Past midnight while the view is inactive; activating it again must refresh the texts: the
    // shown day is now yesterday, so the title changes and Next and Today become enabled.
    now = calendar.date(2026, 12, 14, 0, 0, 30);
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    EXPECT_EQ(view->windowTitle(), "Day Summary");
    EXPECT_TRUE(view->periodToolbar().nextAction()->isEnabled());
    EXPECT_TRUE(view->periodToolbar().todayAction()->isEnabled());
}

// Past activity being updated shows at the sidebar's foot whatever the screen, from the walk's
// start to its end.
TEST_F(MainWindowViewTest, PastActivityBeingUpdatedShowsOnEveryScreen) {
    auto view = makeView();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    PastActivityStatus* status = view->pastActivityStatus();
    ASSERT_NE(status, nullptr);
    // Hidden before any update has begun.
    EXPECT_FALSE(status->isVisible());
    pastActivity.begin();
    // The status stays visible across every section, since it belongs to the window and not to a
    // screen.
    for (SidebarItem section : allCases<SidebarItem>()) {
        view->model().setSection(section);
        EXPECT_TRUE(status->isVisible()) << title(section);
    }
    bool said = false;
    // Any label under the status that carries the updating text counts.
    for (QLabel* label : status->findChildren<QLabel*>()) {
        said = said || label->text() == QString::fromUtf8("Updating past activity…");
    }
    EXPECT_TRUE(said);
    // Ending with an empty argument leaves no notice, and the status hides.
    pastActivity.end({});
    EXPECT_FALSE(status->isVisible());
}

// What a walk's end tells shows over whichever screen is open, once the window shows: one that
// ended while no window was open waits for the next, as does one whose alert went with a
// closed window. It goes only once the user has dismissed it.
TEST_F(MainWindowViewTest, AWalksNoticeShowsWhereverTheUserIsOrWhenTheWindowOpensNext) {
    // Collects the informative text of each dialog the presenter has open, in the order it reports
    // them.
    auto alerts = [] {
        std::vector<std::string> out;
        for (QMessageBox* box : kit::DialogPresenter::openDialogs()) {
            out.push_back(box->informativeText().toStdString());
        }
        return out;
    };
    pastActivity.begin();
    // The walk ends before any view exists, so its notice is held in the past activity state until
    // a window can show it.
    pastActivity.end(QStringLiteral("Ended while no window was open"));

    auto view = makeView();
    view->model().setSection(SidebarItem::reports);
    // Building the view alone shows nothing; the alert waits for show().
    EXPECT_TRUE(alerts().empty()) << "not over a window not yet shown";
    view->show();
    // The alert is shown asynchronously, so the test polls until it appears.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts().size() == 1; }));
    EXPECT_EQ(alerts().front(), "Ended while no window was open");
    EXPECT_EQ(view->pastActivityStatus()->noticeAlert()->windowTitle(),
              "Some Activity Could Not Be Decided");
    // Closed with the alert up: the notice waits for the next window.
    view->close();
    // Destroying the view takes the open alert with it, while the undismissed notice stays in the
    // state.
    view.reset();
    EXPECT_TRUE(alerts().empty());
    ASSERT_EQ(pastActivity.state().notices.size(), 1u);

    view = makeView();
    view->model().setSection(SidebarItem::apps);
    view->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts().size() == 1; }));
    pastActivity.begin();
    // A second notice arrives while the first alert is still up; it is queued rather than shown at
    // once.
    pastActivity.end(QStringLiteral("Ended over Apps"));
    // One alert at a time, oldest first.
    EXPECT_EQ(alerts(), std::vector<std::string>{"Ended while no window was open"});
    // Answering dismisses the open alert, after which the queued notice takes its place.
    ASSERT_TRUE(kit::DialogPresenter::answer(true));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return alerts() == std::vector<std::string>{"Ended over Apps"};
    }));
    ASSERT_TRUE(kit::DialogPresenter::answer(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts().empty(); }));
    // Notices are removed from the state only once dismissed, so both are gone after the two
    // answers.
    EXPECT_TRUE(pastActivity.state().notices.empty());
}

TEST_F(MainWindowViewTest, StartupErrorShowsTheErrorAsItIs) {
    // A file name too long for a line, then a long text.
    std::string error = "<b>disk I/O error</b> /data/" + std::string(300, 'x') + ".sqlite";
    while (error.size() < 10'000) error += " at /home/user/.local/share/Kelto/kelto.sqlite";
    // A startup error with no database: the detail shows the error page instead of a screen.
    auto view = makeView({error, nullptr, nullptr, nullptr});
    kit::ContentUnavailable* page = view->errorPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(view->detail()->isAncestorOf(page));
    EXPECT_EQ(page->title(), "Can't Open the Database");
    EXPECT_EQ(page->description(), QString::fromStdString(error));
    QLabel* description = nullptr;
    for (QLabel* label : page->findChildren<QLabel*>()) {
        // Shown with invisible break opportunities in its long words.
        if (QString(label->text()).remove(QChar(0x200B)) == page->description()) {
            description = label;
        }
    }
    ASSERT_NE(description, nullptr);
    // Plain text, so the bold tags show as written rather than as formatting.
    EXPECT_EQ(description->textFormat(), Qt::PlainText);
    // All of a long error can be read, and it does not make the window grow.
    view->show();
    QCoreApplication::processEvents();
    // The label is at least as tall as its wrapped text needs, so no lines are hidden.
    EXPECT_GE(description->height(), description->heightForWidth(description->width()));
    // Lays the text out with word wrap at the label's width; an unbreakable run wider than the
    // label would make this rectangle wider.
    const QRect wrapped = description->fontMetrics().boundingRect(
        QRect(0, 0, description->width(), 1'000'000), Qt::TextWordWrap, description->text());
    EXPECT_LE(wrapped.width(), description->width()) << "no line is cut off";
    // The long text must not push the window's minimum height to 400 or more.
    EXPECT_LT(view->minimumSizeHint().height(), 400);
    EXPECT_FALSE(view->searchAction()->isEnabled());
    EXPECT_FALSE(view->exportAction()->isEnabled());
    EXPECT_EQ(view->windowTitle(), "Kelto");

    // Sidebar and period controls keep working behind the error page.
    view->sidebar()->setCurrentRow(4);
    view->periodToolbar().previousAction()->trigger();
    EXPECT_EQ(view->model().section(), SidebarItem::reports);
    EXPECT_EQ(view->model().selection().anchor, calendar.date(2026, 12, 12, 12));
    EXPECT_TRUE(view->detail()->isAncestorOf(page));
    EXPECT_TRUE(builds.empty());
}

TEST_F(MainWindowViewTest, WithoutADatabaseTheDetailIsEmpty) {
    // Neither an error nor a database: the detail has no error page and no screen.
    auto view = makeView({std::nullopt, nullptr, nullptr, nullptr});
    EXPECT_EQ(view->errorPage(), nullptr);
    EXPECT_EQ(view->screen(), nullptr);
    EXPECT_FALSE(view->searchAction()->isEnabled());
    EXPECT_FALSE(view->exportAction()->isEnabled());
    EXPECT_TRUE(builds.empty());
}

TEST_F(MainWindowViewTest, ToolbarStatesTextsAndPicker) {
    // No database, so no screens are built and only the toolbar is exercised.
    auto view = makeView({std::nullopt, nullptr, nullptr, nullptr});
    PeriodToolbar& bar = view->periodToolbar();
    MainWindowModel& model = view->model();
    model.setPeriod(Period::week);

    // Timeline: a day, whatever is stored.
    EXPECT_FALSE(bar.pickerAction()->isVisible());
    EXPECT_EQ(bar.dateButton()->text(), "Sun, Dec 13, 2026");
    EXPECT_EQ(tip(bar.previousAction()), "Previous day (Ctrl+Left)");
    EXPECT_EQ(tip(bar.nextAction()), "Next day (Ctrl+Right)");
    EXPECT_EQ(tip(bar.todayAction()), "Go to today (Ctrl+T)");
    EXPECT_EQ(QTextDocumentFragment::fromHtml(bar.dateButton()->toolTip()).toPlainText(),
              "Choose a date");
    EXPECT_EQ(tip(view->searchAction()), "Search your activity (Ctrl+F)");
    EXPECT_EQ(tip(view->exportAction()), "Export activity as CSV or JSON (Ctrl+Shift+E)");
    // On today Previous is enabled, while Next and Today are not.
    EXPECT_TRUE(bar.previousAction()->isEnabled());
    EXPECT_FALSE(bar.nextAction()->isEnabled());
    EXPECT_FALSE(bar.todayAction()->isEnabled());

    // Reports on the current week, then one week back.
    model.setSection(SidebarItem::reports);
    // Reports shows the picker with the stored week selected.
    EXPECT_TRUE(bar.pickerAction()->isVisible());
    EXPECT_EQ(bar.picker()->selectedIndex(), static_cast<int>(Period::week));
    // The en_US week starts on Sunday, so the week of the 13th runs to the 19th, joined by an en
    // dash.
    EXPECT_EQ(bar.dateButton()->text(), "Dec 13 \u2013 Dec 19, 2026");
    EXPECT_FALSE(bar.nextAction()->isEnabled());
    // One week back leaves the current week, so Next and Today become enabled and the tooltips
    // name weeks.
    bar.previousAction()->trigger();
    EXPECT_TRUE(bar.nextAction()->isEnabled());
    EXPECT_TRUE(bar.todayAction()->isEnabled());
    EXPECT_EQ(tip(bar.previousAction()), "Previous week (Ctrl+Left)");
    EXPECT_EQ(tip(bar.nextAction()), "Next week (Ctrl+Right)");

    // A segment changes the stored period and keeps the anchor.
    const Date anchor = model.selection().anchor;
    // Clicking a segment keeps the anchor of the 6th and changes only the period.
    bar.picker()->segment(static_cast<int>(Period::month))->click();
    EXPECT_EQ(model.selection(), (PeriodSelection{Period::month, anchor}));
    EXPECT_EQ(bar.dateButton()->text(), "December 2026");
    // The 6th is in the current month, so Next is disabled again.
    EXPECT_FALSE(bar.nextAction()->isEnabled());
}

TEST_F(MainWindowViewTest, ShortcutsReachTheModelAndOpenTheExportSheet) {
    auto view = makeView();
    std::vector<PeriodSelection> sheets;
    // Records each selection handed to a sheet and returns a bare dialog; the view owns and shows
    // what the factory returns.
    view->setExportSheetFactory([&](const ExportSheetInputs& in, QWidget* parent) {
        EXPECT_FALSE(in.startsWithAllTime);
        sheets.push_back(in.selection);
        return new QDialog(parent);
    });
    view->show();
    // Shortcuts reach the window only while it is active, so the test waits for activation.
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    MainWindowModel& model = view->model();
    // A month is stored, but Timeline moves by days: Ctrl+Left goes from the 13th to the 12th, and
    // Ctrl+Right comes back.
    model.setPeriod(Period::month);

    QTest::keySequence(view.get(), QKeySequence(Qt::CTRL | Qt::Key_Left));
    EXPECT_EQ(model.selection().anchor, calendar.date(2026, 12, 12, 12));
    QTest::keySequence(view.get(), QKeySequence(Qt::CTRL | Qt::Key_Right));
    EXPECT_EQ(model.selection().anchor, now);
    QTest::keySequence(view.get(), QKeySequence(Qt::CTRL | Qt::Key_Right));
    EXPECT_EQ(model.selection().anchor, now) << "Next is disabled on today";
    // A date far back; Ctrl+T returns the anchor to now.
    model.setAnchor(calendar.date(2026, 10, 1));
    QTest::keySequence(view.get(), QKeySequence(Qt::CTRL | Qt::Key_T));
    EXPECT_EQ(model.selection().anchor, now);

    // Export on Timeline hands over the day, not the stored month; a second press after
    // closing builds a fresh sheet.
    QTest::keySequence(view.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0], (PeriodSelection{Period::day, now}));
    QPointer<QDialog> first = view->exportSheet();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    // Rejecting the sheet leads to its deletion, seen once deferred deletions are flushed, so the
    // next press builds a new one.
    first->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    model.setSection(SidebarItem::reports);
    view->exportAction()->trigger();
    ASSERT_EQ(sheets.size(), 2u);
    // Reports hands over the stored month, anchored at now after Ctrl+T.
    EXPECT_EQ(sheets[1], (PeriodSelection{Period::month, now}));
    view->exportSheet()->reject();

    // Two Find presses: the first opens Search with token 1 and the second raises it to 2, both
    // heard by the same screen.
    QTest::keySequence(view.get(), QKeySequence::Find);
    QTest::keySequence(view.get(), QKeySequence::Find);
    EXPECT_EQ(model.section(), SidebarItem::search);
    EXPECT_EQ(model.searchFocusToken(), 2);
    EXPECT_EQ(screenOf(*view)->tokens, (std::vector<std::int64_t>{1, 2}));
}

TEST_F(MainWindowViewTest, DatePopoverOffersNoDayAfterTodayAndKeepsThePeriod) {
    struct Case {
        const char* locale;
        Qt::DayOfWeek firstDay;
    } cases[] = {{"en_US", Qt::Sunday}, {"de_DE", Qt::Monday}};
    for (const Case& c : cases) {
        // Assigned before each view is built; the view reads the calendar through its environment.
        calendar = Calendar("America/New_York", c.locale);
        auto view = makeView();
        view->model().setSection(SidebarItem::reports);
        view->model().setPeriod(Period::week);
        PeriodToolbar& bar = view->periodToolbar();
        bar.toggleDatePopover();
        DatePopover* popover = bar.datePopover();
        ASSERT_NE(popover, nullptr);
        QCalendarWidget* grid = popover->calendar();
        EXPECT_EQ(grid->firstDayOfWeek(), c.firstDay) << c.locale;
        // Today is the latest day that can be chosen, and it is selected when the popover opens.
        EXPECT_EQ(grid->maximumDate(), QDate(2026, 12, 13));
        EXPECT_EQ(grid->selectedDate(), QDate(2026, 12, 13));

        // Choosing the 1st moves the anchor to noon of that day and keeps the week period.
        grid->setSelectedDate(QDate(2026, 12, 1));
        EXPECT_EQ(view->model().selection(),
                  (PeriodSelection{Period::week, calendar.date(2026, 12, 1, 12)}));
        EXPECT_TRUE(bar.nextAction()->isEnabled());
        EXPECT_TRUE(bar.todayAction()->isEnabled());
        EXPECT_TRUE(popover->isVisible()) << "picking keeps the popover open";

        // Toggling again closes the popover; it is deleted later, so pending deletions are flushed
        // before checking.
        bar.toggleDatePopover();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(bar.datePopover(), nullptr);
    }
}

TEST_F(MainWindowViewTest, DatePopoverClosesOnADayClickedOrTakenWithReturn) {
    enum class Pick { click, returnKey };
    for (Pick pick : {Pick::click, Pick::returnKey}) {
        auto view = makeView();
        view->model().setSection(SidebarItem::reports);
        PeriodToolbar& bar = view->periodToolbar();
        bar.toggleDatePopover();
        QPointer<DatePopover> popover = bar.datePopover();
        ASSERT_NE(popover, nullptr);
        // The calendar widget's days are shown by a child item view; clicks and keys go to it.
        auto* days = popover->calendar()->findChild<QAbstractItemView*>();
        ASSERT_NE(days, nullptr);
        if (pick == Pick::click) {
            // The first of the month: the first cell that reads 1.
            QModelIndex first;
            for (int row = 0; row < days->model()->rowCount() && !first.isValid(); ++row) {
                for (int column = 0; column < days->model()->columnCount(); ++column) {
                    const QModelIndex cell = days->model()->index(row, column);
                    if (cell.data().toString() == QLatin1String("1")) {
                        first = cell;
                        break;
                    }
                }
            }
            ASSERT_TRUE(first.isValid());
            QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(first).center());
        } else {
            // Left moves the current day from the 13th to the 12th without taking it, so the
            // popover stays open until Return.
            QTest::keyClick(days, Qt::Key_Left);
            EXPECT_TRUE(popover->isVisible()) << "moving with the keys keeps it open";
            QTest::keyClick(days, Qt::Key_Return);
        }
        const QDate picked = pick == Pick::click ? QDate(2026, 12, 1) : QDate(2026, 12, 12);
        EXPECT_EQ(view->model().selection().anchor, calendar.date(picked.year(), picked.month(), picked.day(), 12));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The QPointer nulls once the popover is deleted, which shows that picking closed it.
        EXPECT_EQ(popover, nullptr) << (pick == Pick::click ? "click" : "Return");
        EXPECT_EQ(bar.datePopover(), nullptr);
    }
}

TEST_F(MainWindowViewTest, FrameIsKeptBetweenRunsAndBroughtBackOnScreen) {
    {
        auto view = makeView();
        view->show();
        view->setGeometry(30, 40, 700, 500);
        view->hide();
    }
    // The frame is stored as x, y, width and height separated by spaces.
    EXPECT_EQ(preferences.value(UIPreferences::mainWindowFrame), "30 40 700 500");
    // A new view starts with the stored frame.
    EXPECT_EQ(makeView()->geometry(), QRect(30, 40, 700, 500));

    // A frame far outside any screen; the next view must be placed within the primary screen's
    // available area.
    preferences.set(UIPreferences::mainWindowFrame, std::string("-40000 -40000 700 500"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(makeView()->geometry()));
}

}  // namespace
}  // namespace kelto
