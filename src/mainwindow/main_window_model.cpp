/*
 * Holds the main window's section, period selection and search-focus counter, and changes them in
 * one way only: copy the state, edit the copy, hand it to update(), which passes it to
 * kit::publish with a callback that emits changed(). Navigation reads the effective selection, so
 * on Today and Timeline a step moves by one day, while the stored period is left for the other
 * sections. The clock and the calendar are taken from the environment at each call.
 */
#include "mainwindow/main_window_model.h"

#include <algorithm>
#include <utility>

#include "shell/kit/publish.h"

namespace kelto {

MainWindowModel::MainWindowModel(kit::Environment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)) {
    state_.selection = PeriodSelection{Period::day, environment_.now()};
}

void MainWindowModel::update(State next) {
    kit::publish(state_, std::move(next), [this] { emit changed(); });
}

void MainWindowModel::setSection(std::optional<SidebarItem> section) {
    State next = state_;
    next.section = section;
    update(std::move(next));
}

void MainWindowModel::setPeriod(Period period) {
    State next = state_;
    next.selection.period = period;
    update(std::move(next));
}

void MainWindowModel::setAnchor(Date anchor) {
    State next = state_;
    next.selection.anchor = anchor;
    update(std::move(next));
}

// Keeps the anchor's hour, minute and second on the picked day, then caps the result at now:
// picking today while the anchor's wall time lies later in the day lands on now, not on a future
// instant.
void MainWindowModel::pickDay(int year, int month, int day) {
    const Calendar cal = calendar();
    const DateComponents time = cal.components(state_.selection.anchor);
    const Date picked = cal.date(year, month, day, time.hour, time.minute, time.second);
    setAnchor(std::min(picked, now()));
}

bool MainWindowModel::showsSingleDay() const {
    return state_.section == SidebarItem::today || state_.section == SidebarItem::timeline;
}

PeriodSelection MainWindowModel::effectiveSelection() const {
    if (showsSingleDay()) return PeriodSelection{Period::day, state_.selection.anchor};
    return state_.selection;
}

bool MainWindowModel::canGoForward() const {
    const Calendar cal = calendar();
    // Steps the effective selection one period ahead and asks whether that period has begun; on a
    // day view of today, tomorrow starts after now, so this is false.
    return effectiveSelection().stepped(1, cal).interval(cal).start <= now();
}

bool MainWindowModel::isShowingNow() const {
    return effectiveSelection().contains(now(), calendar());
}

void MainWindowModel::step(int n) {
    // Only the anchor is written back, so a one-day step on Today or Timeline leaves the stored
    // period as it was.
    setAnchor(effectiveSelection().stepped(n, calendar()).anchor);
}

void MainWindowModel::goBack() { step(-1); }

void MainWindowModel::goForward() {
    if (canGoForward()) step(1);
}

void MainWindowModel::goToToday() { setAnchor(now()); }

void MainWindowModel::showDay(Date date) {
    State next = state_;
    next.selection = PeriodSelection{Period::day, date};
    update(std::move(next));
}

void MainWindowModel::openTimeline(Date date) {
    State next = state_;
    next.selection = PeriodSelection{Period::day, date};
    next.section = SidebarItem::timeline;
    update(std::move(next));
}

void MainWindowModel::showSearch() {
    State next = state_;
    next.section = SidebarItem::search;
    ++next.searchFocusToken;
    update(std::move(next));
}

}  // namespace kelto
