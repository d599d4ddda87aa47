/*
 * Checks presentation, which turns a TrackingStatus into a sentence, a symbol name and a menu-bar
 * symbol name. Also checks pausedMessage, which words a pause's end relative to now in the
 * calendar's locale. kNow and kBerlin fix the moment and the zone. The last test feeds the
 * untilTomorrow result of pauseEnd back into pausedMessage.
 */
#include <gtest/gtest.h>

#include "menubar/pause_choice.h"
#include "menubar/tracking_status_presentation.h"

namespace kelto {
namespace {

const Calendar kBerlin("Europe/Berlin", "en_US");
// Tuesday 2024-03-05 10:00 in Berlin.
const Date kNow = kBerlin.date(2024, 3, 5, 10, 0);

// Each case also checks menuBarImage on the status alone, so the tray symbol cannot depend on the
// time or the calendar.
TEST(StatusPresentation, EveryStatusHasItsSentenceAndSymbols) {
    using Kind = TrackingStatus::Kind;
    struct Case {
        TrackingStatus status;
        const char* message;
        const char* systemImage;
        const char* menuBarImage;
    } cases[] = {
        {TrackingStatus::of(Kind::starting), "Starting…", "timer", "timer"},
        {TrackingStatus::of(Kind::tracking), "Tracking", "timer", "timer"},
        {TrackingStatus::of(Kind::idle), "Paused while you're away", "cup.and.saucer",
         "pause.circle"},
        {TrackingStatus::of(Kind::suspended), "Paused while the computer is asleep or locked",
         "moon.zzz", "pause.circle"},
        {TrackingStatus::paused(kDistantFuture), "Paused", "pause.circle", "pause.circle"},
        {TrackingStatus::outsideWorkHours(kNow + 3600), "Outside work hours", "clock.badge.xmark",
         "moon.circle"},
        {TrackingStatus::outsideWorkHours(std::nullopt), "Outside work hours",
         "clock.badge.xmark", "moon.circle"},
        {TrackingStatus::ignoredApp("<b>R&D</b> ‏עברית 🎉"), "Not tracking <b>R&D</b> ‏עברית 🎉",
         "eye.slash", "eye.slash.circle"},
        {TrackingStatus::ignoredContext(IgnoreKind::app), "Not tracking this app", "eye.slash",
         "eye.slash.circle"},
        {TrackingStatus::ignoredContext(IgnoreKind::domain), "Not tracking this website",
         "eye.slash", "eye.slash.circle"},
        {TrackingStatus::ignoredContext(IgnoreKind::path), "Not tracking this folder",
         "eye.slash", "eye.slash.circle"},
        {TrackingStatus::of(Kind::noFrontmostApp), "No app in front", "questionmark.app.dashed",
         "timer"},
    };
    // For an ignored app the expected sentence embeds the name unchanged, including markup,
    // right-to-left text and emoji.
    for (const auto& c : cases) {
        auto shown = presentation(c.status, kNow, kBerlin);
        EXPECT_EQ(shown.message.toStdString(), c.message);
        EXPECT_STREQ(shown.systemImage, c.systemImage) << c.message;
        EXPECT_STREQ(shown.menuBarImage, c.menuBarImage) << c.message;
        EXPECT_STREQ(menuBarImage(c.status), c.menuBarImage) << c.message;
    }
}

TEST(StatusPresentation, PausedSentenceFollowsTheLocale) {
    struct Case {
        const char* locale;
        const char* today;
        const char* weekday;
    } cases[] = {
        {"en_US", "Paused until 5:00\u202FPM", "Paused until Wed 12:30\u202FAM"},
        {"en_GB", "Paused until 17:00", "Paused until Wed 00:30"},
        {"de_DE", "Paused until 17:00", "Paused until Mi., 00:30"},
    };
    // Each locale gets its own Berlin calendar, so only the wording changes. 17:00 the same day
    // gives the time alone. 23:30 plus an hour is 00:30 Wednesday and gains the weekday.
    // kDistantFuture gives plain "Paused" in every locale.
    for (const auto& c : cases) {
        const Calendar calendar("Europe/Berlin", c.locale);
        EXPECT_EQ(pausedMessage(calendar.date(2024, 3, 5, 17, 0), kNow, calendar).toStdString(),
                  c.today);
        // An hour's pause begun at 23:30 ends neither today nor at the next midnight.
        const Date lateEvening = calendar.date(2024, 3, 5, 23, 30);
        EXPECT_EQ(pausedMessage(lateEvening + 3600, lateEvening, calendar).toStdString(),
                  c.weekday);
        EXPECT_EQ(pausedMessage(kDistantFuture, kNow, calendar).toStdString(), "Paused");
    }
}

TEST(StatusPresentation, PauseUntilTomorrowReadsTomorrowAlsoOnADaylightSavingDay) {
    // Berlin springs forward on 2024-03-31: that day has 23 hours.
    for (Date now : {kNow, kBerlin.date(2024, 3, 31, 0, 30), kBerlin.date(2024, 3, 30, 23, 59, 59)}) {
        Date end = pauseEnd(PauseChoice::untilTomorrow, now, kBerlin);
        EXPECT_EQ(pausedMessage(end, now, kBerlin).toStdString(), "Paused until tomorrow");
    }
    // A day's worth of seconds from midnight on that day overshoots the next midnight.
    const Date midnight = kBerlin.date(2024, 3, 31);
    // On a 23-hour day, midnight plus 86400 seconds is 01:00 Monday, past the next midnight, so
    // the message names that time.
    EXPECT_EQ(pausedMessage(midnight + 86400, midnight, kBerlin).toStdString(),
              "Paused until Mon 1:00\u202FAM");
}

}  // namespace
}  // namespace kelto
