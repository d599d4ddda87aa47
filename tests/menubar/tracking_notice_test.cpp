/*
 * Checks the two static helpers of the tracking notice model against a fixed Saturday morning in
 * one zone. `describe` turns the next start of work into a phrase relative to now. `card` picks
 * which notice to show, with its sentence and button text, from the tracking status, a pause end
 * and a track-anyway end. Table-driven cases run each input through a helper and compare the
 * resulting text exactly.
 */
#include <gtest/gtest.h>

#include "menubar/tracking_notice_model.h"

namespace kelto {
namespace {

using Card = TrackingNoticeModel::State::Card;

// Every expected text below follows this zone and locale: times come out in 12-hour form, with a
// narrow no-break space before AM or PM.
const Calendar kBerlin("Europe/Berlin", "en_US");
// Saturday 2024-03-09 10:00 in Berlin.
const Date kSaturday = kBerlin.date(2024, 3, 9, 10, 0);

// A start later the same day gets only its time and the next day gets "tomorrow". Any later day
// gets its short weekday name, even the Monday nine days on, with nothing to tell which week it
// is.
TEST(TrackingNotice, DescribesTheNextStartFromToday) {
    struct Case {
        Date start;
        const char* text;
    } cases[] = {
        {kBerlin.date(2024, 3, 9, 21, 0), "at 9:00\u202FPM"},
        {kBerlin.date(2024, 3, 10, 9, 0), "tomorrow at 9:00\u202FAM"},
        {kBerlin.date(2024, 3, 11, 9, 0), "Mon at 9:00\u202FAM"},
        {kBerlin.date(2024, 3, 18, 9, 0), "Mon at 9:00\u202FAM"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrackingNoticeModel::describe(c.start, kSaturday, kBerlin).toStdString(),
                  c.text);
    }
    // The locale changes the weekday and time format to a two-letter weekday and a zero-padded
    // 24-hour time, while the joining word stays English.
    const Calendar german("Europe/Berlin", "de_DE");
    EXPECT_EQ(TrackingNoticeModel::describe(kBerlin.date(2024, 3, 11, 9, 0), kSaturday, german)
                  .toStdString(),
              "Mo at 09:00");
}

TEST(TrackingNotice, CardFollowsStatusPauseAndTrackAnyway) {
    const auto outside = TrackingStatus::outsideWorkHours(kBerlin.date(2024, 3, 10, 9, 0));
    const auto tracking = TrackingStatus::of(TrackingStatus::Kind::tracking);
    // 23:30 plus 3600 seconds crosses midnight, yet the expected sentence gives only the clock
    // time, with no day word.
    const Date until = kBerlin.date(2024, 3, 9, 23, 30) + 3600;  // 00:30 the next day
    struct Case {
        TrackingStatus status;
        std::optional<Date> pausedUntil;
        std::optional<Date> trackAnywayUntil;
        Card card;
        const char* sentence;
        const char* button;
    } cases[] = {
        {outside, std::nullopt, std::nullopt, Card::outsideWorkHours,
         "Outside work hours. Tracking starts tomorrow at 9:00\u202FAM.",
         "Track Anyway for 1 Hour"},
        {TrackingStatus::outsideWorkHours(std::nullopt), std::nullopt, std::nullopt,
         Card::outsideWorkHours, "Outside work hours.", "Track Anyway for 1 Hour"},
        {tracking, std::nullopt, until, Card::trackingAnyway,
         "Tracking outside work hours until 12:30\u202FAM.", "Stop"},
        // A pause hides the track-anyway card; its end stays stored.
        {TrackingStatus::paused(kDistantFuture), kDistantFuture, until, Card::none, "", ""},
        {tracking, std::nullopt, std::nullopt, Card::none, "", ""},
    };
    for (const auto& c : cases) {
        auto state =
            TrackingNoticeModel::card(c.status, c.pausedUntil, c.trackAnywayUntil, kSaturday, kBerlin);
        EXPECT_EQ(state.card, c.card) << c.sentence;
        EXPECT_EQ(state.sentence.toStdString(), c.sentence);
        EXPECT_EQ(state.button.toStdString(), c.button);
    }
}

}  // namespace
}  // namespace kelto
