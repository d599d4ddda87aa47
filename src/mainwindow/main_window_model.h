#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>

#include "core/calendar.h"
#include "core/date.h"
#include "mainwindow/sidebar_item.h"
#include "reporting/period.h"
#include "shell/kit/environment.h"

namespace kelto {

// What the main window shows: the section, the stored period selection and the counter that
// asks the search field to take focus. Today and Timeline always show one day at the stored
// anchor; only the anchor travels back, so the stored period survives a visit there. Lives on
// the GUI thread; every calendar question reads the current calendar at that moment.
class MainWindowModel : public QObject {
    Q_OBJECT

public:
    struct State {
        std::optional<SidebarItem> section = SidebarItem::timeline;
        PeriodSelection selection;
        std::int64_t searchFocusToken = 0;
        bool operator==(const State&) const = default;
    };

    // Starts on Timeline, today as a day, token 0. The clock and the calendar are read at every
    // call, so a time-zone change counts from the next evaluation on.
    explicit MainWindowModel(kit::Environment environment = {}, QObject* parent = nullptr);

    const State& state() const { return state_; }
    std::optional<SidebarItem> section() const { return state_.section; }
    const PeriodSelection& selection() const { return state_.selection; }
    std::int64_t searchFocusToken() const { return state_.searchFocusToken; }

    // Written by the sidebar, the period picker and the date picker.
    void setSection(std::optional<SidebarItem> section);
    void setPeriod(Period period);
    void setAnchor(Date anchor);
    // The date picker's day at the anchor's wall time, never after now.
    void pickDay(int year, int month, int day);

    bool showsSingleDay() const;
    // A day at the stored anchor on Today and Timeline, else the stored selection.
    PeriodSelection effectiveSelection() const;
    // The next effective period has begun; a start equal to now counts.
    bool canGoForward() const;
    bool isShowingNow() const;

    void goBack();
    // Does nothing while the next period lies in the future.
    void goForward();
    void goToToday();
    // Replaces the selection, period included, by the day of `date`.
    void showDay(Date date);
    void openTimeline(Date date);
    void showSearch();

    Date now() const { return environment_.now(); }
    Calendar calendar() const { return environment_.calendar(); }
    const kit::Environment& environment() const { return environment_; }

signals:
    // Emitted once per operation that changed the state; never for an equal value.
    void changed();

private:
    void update(State next);
    void step(int n);

    kit::Environment environment_;
    State state_;
};

}  // namespace kelto
