/*
 * Turns a tracking status into the words and symbols the menu bar shows: the popover's sentence
 * and its symbol, and the tray's symbol, which depends only on the status kind. Pause sentences
 * describe their end relative to now, in the given calendar.
 */
#include "menubar/tracking_status_presentation.h"

#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"

namespace kelto {
using kit::L;

namespace {

const char* contextMessage(IgnoreKind kind) {
    switch (kind) {
        case IgnoreKind::app: return "Not tracking this app";
        case IgnoreKind::domain: return "Not tracking this website";
        case IgnoreKind::path: return "Not tracking this folder";
    }
    // A kind outside the three cases reads as an app.
    return "Not tracking this app";
}

}  // namespace

const char* menuBarImage(const TrackingStatus& status) {
    using Kind = TrackingStatus::Kind;
    // Pause bars only while something pauses the recording: starting up or waiting for a window
    // to come to the front is not a pause.
    switch (status.kind) {
        case Kind::starting:
        case Kind::noFrontmostApp:
        case Kind::tracking: return "timer";
        case Kind::outsideWorkHours: return "moon.circle";
        case Kind::ignoredApp:
        case Kind::ignoredContext: return "eye.slash.circle";
        case Kind::idle:
        case Kind::suspended:
        case Kind::paused: return "pause.circle";
    }
    return "pause.circle";
}

StatusPresentation presentation(const TrackingStatus& status, Date now, const Calendar& calendar) {
    using Kind = TrackingStatus::Kind;
    // Every result takes its tray symbol from menuBarImage of the same status, so it can differ
    // from the sentence's symbol: outside work hours shows clock.badge.xmark beside the sentence
    // and moon.circle in the tray.
    auto made = [&](QString message, const char* symbol) {
        return StatusPresentation{std::move(message), symbol, menuBarImage(status)};
    };
    switch (status.kind) {
        case Kind::starting: return made(L("Starting…"), "timer");
        case Kind::tracking: return made(L("Tracking"), "timer");
        case Kind::idle: return made(L("Paused while you're away"), "cup.and.saucer");
        case Kind::suspended:
            return made(L("Paused while the computer is asleep or locked"), "moon.zzz");
        case Kind::paused:
            // A paused status without an end date counts as running until resumed, which reads as
            // plain "Paused".
            return made(pausedMessage(status.date.value_or(kDistantFuture), now, calendar),
                        "pause.circle");
        case Kind::outsideWorkHours: return made(L("Outside work hours"), "clock.badge.xmark");
        case Kind::ignoredApp:
            return made(L("Not tracking %@", status.appName.value_or("")), "eye.slash");
        case Kind::ignoredContext:
            return made(L(contextMessage(status.ignoreKind.value_or(IgnoreKind::app))),
                        "eye.slash");
        case Kind::noFrontmostApp: return made(L("No app in front"), "questionmark.app.dashed");
    }
    return made(L("Starting…"), "timer");
}

QString pausedMessage(Date until, Date now, const Calendar& calendar) {
    if (until == kDistantFuture) return L("Paused");
    if (isSameDay(until, now, calendar)) {
        return L("Paused until %@", kit::format::shortTime(until, calendar));
    }
    // Only the exact next midnight reads as tomorrow. With now on Tuesday at 14:00, an end of
    // Wednesday at 0:00 gives "Paused until tomorrow", while Wednesday at 9:00 falls through to
    // the weekday and time.
    if (until == startOfNextDay(now, calendar)) return L("Paused until tomorrow");
    return L("Paused until %@", kit::format::weekdayAndTime(until, calendar));
}

}  // namespace kelto
