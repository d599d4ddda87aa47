/*
 * Tests the search screen against a seeded database. Typing in the field starts a search, and its
 * results show as rows of day headings and hits. A click on a hit reports that hit's start through
 * the callback given to the constructor, and the clear button empties the field. Other tests cover
 * the notice shown when the hits reach the model's limit, the no-results view quoting the raw
 * query, and focus tokens pulling keyboard focus into the field. Results arrive asynchronously, so
 * each test polls the model's state with qWaitFor before it inspects the widgets.
 */
#include "mainwindow/search/search_screen.h"

#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "mainwindow/screen_database.h"
#include "shell/kit/content_unavailable.h"
#include "shell/kit/text_style.h"

namespace kelto {
namespace {

// Adds nothing. The database, calendar, environment() and the segment helpers all come from
// testing::ScreenDatabase.
class SearchScreenTest : public testing::ScreenDatabase {};

TEST_F(SearchScreenTest, TypingListsHitsByDayAndAClickOpensTheDay) {
    const Date start = calendar.date(2024, 5, 13, 9, 30);
    // The title holds markup and an ampersand, and row 1 must return it unchanged as its display
    // text.
    addSegment("s1", "editor", start, 600, ContextType::title, "<b>Budget</b> & plans");
    // A second match on the previous day gives two days, newest first, which makes four rows in
    // all.
    addSegment("s2", "editor", calendar.date(2024, 5, 12, 9), 60, ContextType::title, "Budget 2");
    std::vector<Date> opened;
    // The callback collects every day opened, so the tests can check both the count and the exact
    // date.
    SearchScreen screen(*database, environment(), [&](Date day) { opened.push_back(day); });
    screen.resize(600, 400);
    screen.show();
    // The clear button stays hidden while the field is empty and appears once text is typed.
    EXPECT_FALSE(screen.clearButton()->isVisible());

    QTest::keyClicks(screen.field(), "budget");
    EXPECT_TRUE(screen.clearButton()->isVisible());
    // The search runs off the typing, so wait up to five seconds for both segments to reach the
    // model.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.model().state().results.size() == 2; }, 5000));
    EXPECT_EQ(screen.shownContent(), screen.results());
    auto* rows = screen.results()->model();
    // Heading, hit, heading, hit.
    ASSERT_EQ(rows->rowCount(), 4);
    EXPECT_EQ(rows->index(0, 0).data().toString(), "Monday, May 13, 2024");
    EXPECT_EQ(rows->index(1, 0).data().toString(), "<b>Budget</b> & plans");

    const QRect hitRect = screen.results()->visualRect(rows->index(1, 0));
    QTest::mouseClick(screen.results()->viewport(), Qt::LeftButton, {}, hitRect.center());
    ASSERT_EQ(opened.size(), 1u);
    // The date reported is the hit's own start, 09:30, not the start of its day.
    EXPECT_EQ(opened[0], start);
    // A heading opens nothing.
    QTest::mouseClick(screen.results()->viewport(), Qt::LeftButton, {},
                      screen.results()->visualRect(rows->index(0, 0)).center());
    EXPECT_EQ(opened.size(), 1u);

    QTest::mouseClick(screen.clearButton(), Qt::LeftButton);
    EXPECT_TRUE(screen.field()->text().isEmpty());
    // Once the field is cleared, the results list is no longer the shown content.
    EXPECT_NE(screen.shownContent(), screen.results());
}

TEST_F(SearchScreenTest, TheLimitNoticeIsALineOfCaptionTextAfterTheLastDay) {
    std::vector<ActivitySegment> segments;
    // Exactly kLimit matching segments, one minute apart, so the search reaches the limit and the
    // model sets showsLimitNotice.
    for (int i = 0; i < SearchScreenModel::kLimit; ++i) {
        ActivitySegment s = segment("s" + std::to_string(i), "editor",
                                    calendar.date(2024, 5, 13, 9) + i * 60.0, 30);
        s.contextValue = "Budget " + std::to_string(i);
        segments.push_back(s);
    }
    store(segments);
    SearchScreen screen(*database, environment(), {});
    screen.resize(600, 400);
    screen.show();
    QTest::keyClicks(screen.field(), "budget");
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.model().state().showsLimitNotice; }, 5000));
    QListView* list = screen.results();
    auto* rows = list->model();
    // The notice is always the last row, after the last day's hits.
    const QModelIndex notice = rows->index(rows->rowCount() - 1, 0);
    EXPECT_EQ(notice.data().toString(),
              "Showing the most recent 300 matches. Narrow the search to see more.");
    // The notice is not selectable, so it cannot be picked like a hit.
    EXPECT_FALSE(rows->flags(notice) & Qt::ItemIsSelectable);
    // A caption line with its padding, lower than a hit's row of icon and two lines.
    const QFont caption = kit::font(kit::TextStyle::caption, list->font());
    EXPECT_EQ(list->visualRect(notice).height(), QFontMetrics(caption).height() + 16);
    EXPECT_LT(list->visualRect(notice).height(), list->visualRect(rows->index(1, 0)).height());
}

TEST_F(SearchScreenTest, NoHitsShowTheQueryAsTyped) {
    SearchScreen screen(*database, environment(), {});
    screen.show();
    // The spaces around the query must survive into the title, so the query is shown untrimmed.
    QTest::keyClicks(screen.field(), " zzz ");
    // There are no results to wait for, so wait until the search has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.model().state().isSearching; }, 5000));
    EXPECT_EQ(screen.shownContent(), screen.noResults());
    EXPECT_TRUE(screen.noResults()->title().contains(" zzz "));
}

TEST_F(SearchScreenTest, EachFocusTokenPutsTheFocusIntoTheField) {
    QWidget window;
    auto* screen = new SearchScreen(*database, environment(), {}, &window);
    auto* other = new QLineEdit(&window);
    window.show();
    // Keyboard focus can only be checked once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    // A new token moves the focus even while another widget holds it.
    screen->setSearchFocusToken(1);
    EXPECT_TRUE(screen->field()->hasFocus());
}

}  // namespace
}  // namespace kelto
