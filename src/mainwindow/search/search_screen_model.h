#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/calendar.h"
#include "shell/kit/environment.h"
#include "shell/kit/keyed_task.h"
#include "storage/activity_search.h"

namespace kelto {

class AppDatabase;

// The Search section: the text typed, the hits of the last completed search grouped by day,
// and whether a search is waiting for its pause or the database. A search starts 250 ms after
// the last change of the text, on the pool; each one has a generation, and only the newest may
// set the hits or clear "searching", so a slow read never overwrites a newer answer.
class SearchScreenModel : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t kLimit = 300;
    static constexpr int kPauseMilliseconds = 250;

    struct DayGroup {
        std::string day;
        // The day's full date, made with the hits on the pool.
        QString heading;
        std::vector<SearchResult> items;
        bool operator==(const DayGroup&) const = default;
    };

    // What the area under the field shows.
    enum class Content { prompt, results, noResults };

    struct State {
        std::string query;
        std::vector<SearchResult> results;
        // The results by day, made with them on the pool.
        std::vector<DayGroup> groups;
        bool isSearching = false;
        // Derived.
        Content content = Content::prompt;
        bool showsLimitNotice = false;
        bool showsClear = false;
        bool operator==(const State&) const = default;
    };

    // A search's hits and their groups.
    struct Found {
        std::vector<SearchResult> results;
        std::vector<DayGroup> groups;
    };

    // Runs one search for the text as typed; called on the pool.
    using Search = std::function<std::vector<SearchResult>(const std::string& query)>;

    SearchScreenModel(AppDatabase& database, kit::Environment environment = {},
                      QObject* parent = nullptr);
    // With a search of the test's own (to count, hold or fail reads).
    SearchScreenModel(Search search, kit::Environment environment, QObject* parent = nullptr);

    const State& state() const { return state_; }
    const kit::Environment& environment() const { return environment_; }

    void setQuery(std::string query);
    void clear() { setQuery({}); }

    // Pure rules.
    // Empty once spaces and tabs (not line breaks) are trimmed.
    static bool isBlank(std::string_view query);
    // Hits by day, newest day first, each day's hits in the search's order, with the day's
    // heading in the calendar.
    static std::vector<DayGroup> grouped(const std::vector<SearchResult>& results,
                                         const Calendar& calendar);
    // The full date of a day key in the calendar's locale; the key itself when it is no date.
    static QString heading(const std::string& day, const Calendar& calendar);

signals:
    void changed();

private:
    void start();
    void update(State next);

    Search search_;
    kit::Environment environment_;
    QTimer pause_;
    std::uint64_t generation_ = 0;
    kit::KeyedTask<std::uint64_t, Found> task_;
    State state_;
};

}  // namespace kelto
