/*
 * Works out the tray notice card from the engine's status, pause deadline and track-anyway
 * deadline, and acts on the card's button. refresh() recomputes the card with card() and arms a
 * single-shot timer for just after the next midnight, so day-relative words stay right; then it
 * publishes. It runs at construction, on the engine's three signals and when that timer fires.
 * press() looks at the current card to choose the engine call.
 */
#include "menubar/tracking_notice_model.h"

#include <algorithm>
#include <limits>

#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"
#include "tracking/tracking_engine.h"
#include "shell/kit/publish.h"

namespace kelto {

using kit::L;

TrackingNoticeModel::TrackingNoticeModel(TrackingEngine& tracking, kit::Environment environment,
                                         QObject* parent)
    : QObject(parent), tracking_(tracking), environment_(std::move(environment)) {
    // A change to any of these three engine values rebuilds the card.
    for (auto signal : {&TrackingEngine::statusChanged, &TrackingEngine::pausedUntilChanged,
                        &TrackingEngine::trackAnywayUntilChanged}) {
        connect(&tracking_, signal, this, &TrackingNoticeModel::refresh);
    }
    dayBoundary_.setSingleShot(true);
    connect(&dayBoundary_, &QTimer::timeout, this, &TrackingNoticeModel::refresh);
    refresh();
}

void TrackingNoticeModel::press() {
    switch (state_.card) {
        // Outside work hours, the button tracks anyway for 3600 seconds, the hour its label names.
        case State::Card::outsideWorkHours: tracking_.trackAnyway(3600); break;
        case State::Card::trackingAnyway: tracking_.stopTrackingAnyway(); break;
        case State::Card::none: break;
    }
}

void TrackingNoticeModel::refresh() {
    const Date now = environment_.now();
    const Calendar calendar = environment_.calendar();
    auto next = card(tracking_.status(), tracking_.pausedUntil(), tracking_.trackAnywayUntil(),
                     now, calendar);
    // The words "tomorrow" and the weekday depend on the day: look again when it ends.
    if (auto midnight = startOfNextDay(now, calendar)) {
        // Adds one millisecond so the refresh lands on the new day, and clamps the result to
        // QTimer's int range. For example, 90 seconds before midnight gives 90001 ms.
        const double ms = std::clamp(secondsBetween(now, *midnight) * 1000.0 + 1.0, 1.0,
                                     static_cast<double>(std::numeric_limits<int>::max()));
        dayBoundary_.start(static_cast<int>(ms));
    }
    kit::publish(state_, std::move(next), [this] { emit changed(); });
}

TrackingNoticeModel::State TrackingNoticeModel::card(const TrackingStatus& status,
                                                     const std::optional<Date>& pausedUntil,
                                                     const std::optional<Date>& trackAnywayUntil,
                                                     Date now, const Calendar& calendar) {
    // Outside work hours takes precedence over track-anyway.
    if (status.kind == TrackingStatus::Kind::outsideWorkHours) {
        QString sentence =
            status.date ? L("Outside work hours. Tracking starts %@.",
                            describe(*status.date, now, calendar))
                        : L("Outside work hours.");
        return {State::Card::outsideWorkHours, sentence, "moon", L("Track Anyway for 1 Hour")};
    }
    // Track-anyway shows only while no pause deadline is set.
    if (trackAnywayUntil && !pausedUntil) {
        return {State::Card::trackingAnyway,
                L("Tracking outside work hours until %@.",
                  kit::format::shortTime(*trackAnywayUntil, calendar)),
                "clock.badge.checkmark", L("Stop")};
    }
    // Any other case gives the default State, whose card is none.
    return {};
}

QString TrackingNoticeModel::describe(Date date, Date now, const Calendar& calendar) {
    const QString time = kit::format::shortTime(date, calendar);
    // The same day gives "at" the time, the next day "tomorrow at" the time, and any later day the
    // short weekday name with the time.
    if (isSameDay(date, now, calendar)) return L("at %@", time);
    if (isSameDay(date, calendar.adding(CalendarUnit::day, 1, now), calendar)) {
        return L("tomorrow at %@", time);
    }
    return L("%@ at %@", kit::format::date(date, "EEE", calendar), time);
}

}  // namespace kelto
