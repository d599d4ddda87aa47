/*
 * Holds the Search section's state and runs its searches. Each change of text cancels the pending
 * wait and search, then restarts a single-shot pause; when it fires, the search and its day
 * grouping run as one job on the environment's thread pool through a keyed task. The task's
 * success and failure callbacks copy the current state, set the hits and clear isSearching. Every
 * change goes through update, which derives the shown content, the clear button and the limit
 * notice before handing the state to kit::publish with changed() as its notice.
 */
#include "mainwindow/search/search_screen_model.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "core/day_key.h"
#include "core/log.h"
#include "core/text.h"
#include "shell/kit/formatting.h"
#include "shell/kit/publish.h"
#include "storage/app_database.h"

namespace kelto {
namespace {

// Parses a run of ASCII digits; empty text or any other character gives nothing. Callers pass at
// most four digits, so "02" gives 2 and the int cannot overflow.
std::optional<int> number(std::string_view digits) {
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), text::isAsciiDigit)) {
        return std::nullopt;
    }
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

}  // namespace

// The lambda keeps a pointer to the database, so the database must outlive the model.
SearchScreenModel::SearchScreenModel(AppDatabase& database, kit::Environment environment,
                                     QObject* parent)
    : SearchScreenModel(
          [database = &database](const std::string& query) {
              return database->pool().read(
                  [&](db::Connection& c) { return ActivitySearch::search(c, query, kLimit); });
          },
          environment, parent) {}

SearchScreenModel::SearchScreenModel(Search search, kit::Environment environment, QObject* parent)
    : QObject(parent),
      search_(std::move(search)),
      environment_(std::move(environment)),
      task_(
          this,
          [this](Found found) {
              // Copies the current state rather than one saved at start, so text typed since the
              // search began is kept.
              State next = state_;
              next.results = std::move(found.results);
              next.groups = std::move(found.groups);
              next.isSearching = false;
              update(std::move(next));
          },
          [this](const std::string& error) {
              // A failed read is logged and shown as no hits, which update turns into noResults
              // for non-blank text.
              log("database")->error("Search failed: {}", error);
              State next = state_;
              next.results.clear();
              next.groups.clear();
              next.isSearching = false;
              update(std::move(next));
          },
          &environment_.threadPool()) {
    // Only text left unchanged for kPauseMilliseconds reaches start.
    pause_.setSingleShot(true);
    pause_.setTimerType(Qt::PreciseTimer);
    pause_.setInterval(kPauseMilliseconds);
    connect(&pause_, &QTimer::timeout, this, &SearchScreenModel::start);
}

bool SearchScreenModel::isBlank(std::string_view query) {
    return text::trimmingWhitespace(query).empty();
}

void SearchScreenModel::setQuery(std::string query) {
    // The same text changes nothing, so a pending wait or search is not restarted.
    if (query == state_.query) return;
    // Whatever was waiting or reading belongs to the old text.
    pause_.stop();
    task_.cancel();
    State next = state_;
    next.query = std::move(query);
    // Blank text searches nothing: the hits go at once, so none linger under the prompt.
    if (isBlank(next.query)) {
        next.results.clear();
        next.groups.clear();
        next.isSearching = false;
    } else {
        // The previous hits stay while waiting, and isSearching keeps the area on results instead
        // of flashing "no results".
        next.isSearching = true;
        pause_.start();
    }
    update(std::move(next));
}

void SearchScreenModel::start() {
    // The headings are made with the hits, so the turn that shows them only copies them.
    task_.restart(++generation_, [search = search_, query = state_.query,
                                  calendar = environment_.calendar()] {
        Found found{search(query), {}};
        found.groups = grouped(found.results, calendar);
        return found;
    });
}

std::vector<SearchScreenModel::DayGroup> SearchScreenModel::grouped(
    const std::vector<SearchResult>& results, const Calendar& calendar) {
    // std::greater sorts the keys descending; for ten-character year-month-day keys, string order
    // is date order, so the newest day comes first.
    std::map<std::string, std::vector<SearchResult>, std::greater<>> byDay;
    for (const auto& hit : results) byDay[hit.day].push_back(hit);
    std::vector<DayGroup> groups;
    groups.reserve(byDay.size());
    for (auto& [day, items] : byDay) groups.push_back({day, heading(day, calendar), std::move(items)});
    return groups;
}

QString SearchScreenModel::heading(const std::string& day, const Calendar& calendar) {
    // Digits only: a lenient parse would take "2024-02-30" for the first of March.
    const auto year = day.size() == 10 && day[4] == '-' && day[7] == '-'
                          ? number(std::string_view(day).substr(0, 4))
                          : std::nullopt;
    const auto month = year ? number(std::string_view(day).substr(5, 2)) : std::nullopt;
    const auto dayOfMonth = month ? number(std::string_view(day).substr(8, 2)) : std::nullopt;
    if (!dayOfMonth || *month < 1 || *month > 12 || *dayOfMonth < 1 || *dayOfMonth > 31) {
        return QString::fromStdString(day);
    }
    // The date is rebuilt into a key; if the calendar gives back another day, as for 2023-04-31,
    // the keys differ and the text is shown as is.
    const Date date = calendar.date(*year, *month, *dayOfMonth, 12);
    if (DayKey::string(date, calendar) != day) return QString::fromStdString(day);
    return kit::format::date(date, "yMMMMdEEEE", calendar);
}

void SearchScreenModel::update(State next) {
    // The clear button shows for any text, even spaces only, while the prompt shows for blank
    // text.
    next.showsClear = !next.query.empty();
    // Exactly 300 hits also counts, since the search stops at that many and more may exist.
    next.showsLimitNotice = static_cast<std::int64_t>(next.results.size()) >= kLimit;
    // While "xyz" waits for its search it shows results; if zero hits come back, it shows
    // noResults.
    if (isBlank(next.query)) {
        next.content = Content::prompt;
    } else if (!next.results.empty() || next.isSearching) {
        next.content = Content::results;
    } else {
        next.content = Content::noResults;
    }
    kit::publish(state_, std::move(next), [this] { emit changed(); });
}

}  // namespace kelto
