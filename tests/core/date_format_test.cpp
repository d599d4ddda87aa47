#include <gtest/gtest.h>

#include <cmath>

#include "core/calendar.h"
#include "core/date_format.h"

namespace kelto {
namespace {

// Short times of one instant in several locales and zones, asked in turns, so a formatter kept
// for one calendar is never used for another.
TEST(DateFormatShortTime, EachCalendarGetsItsOwnLocaleAndZone) {
    const Date instant = dateFromSecondsSince1970(1700000000);  // 2023-11-14 22:13:20 UTC
    struct Case {
        Calendar calendar;
        const char* text;
    };
    const Case cases[] = {
        {Calendar("America/New_York", "en_US"), "5:13\u202FPM"},
        {Calendar("Europe/Berlin", "en_US"), "11:13\u202FPM"},
        {Calendar("Europe/Berlin", "de_DE"), "23:13"},
        {Calendar("Asia/Kolkata", "de_DE"), "03:43"},
        {Calendar::fixedOffset(3600, "de_DE"), "23:13"},
        {Calendar::fixedOffset(7200, "de_DE"), "00:13"},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.calendar.timeZoneId() + " " + c.calendar.locale());
            EXPECT_EQ(DateFormat::shortTime(instant, c.calendar), c.text);
        }
    }
}

// Skeletons of one instant across skeletons, locales and zones, asked in turns and then after
// more other formatters than are kept, so a formatter is never reused for another key.
TEST(DateFormatSkeleton, EachSkeletonLocaleAndZoneGetsItsOwnFormatter) {
    const Date instant = dateFromSecondsSince1970(1700000000);  // 2023-11-14 22:13:20 UTC
    struct Case {
        Calendar calendar;
        const char* skeleton;
        const char* text;
    };
    const Case cases[] = {
        {Calendar("America/New_York", "en_US"), "EEEdMMMy", "Tue, Nov 14, 2023"},
        {Calendar("Asia/Tokyo", "en_US"), "EEEdMMMy", "Wed, Nov 15, 2023"},
        {Calendar("Asia/Tokyo", "de_DE"), "EEEdMMMy", "Mi., 15. Nov. 2023"},
        {Calendar("Asia/Tokyo", "de_DE"), "EEEEdMMMMy", "Mittwoch, 15. November 2023"},
        {Calendar("Europe/Berlin", "en_US"), "EEEjm", "Tue 11:13\u202FPM"},
        {Calendar::fixedOffset(7200, "en_US"), "EEEjm", "Wed 12:13\u202FAM"},
        {Calendar("Europe/Berlin", "en_US"), "", ""},
    };
    const auto askAll = [&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.calendar.timeZoneId() + " " + c.calendar.locale() + " " + c.skeleton);
            EXPECT_EQ(DateFormat::skeleton(instant, c.skeleton, c.calendar), c.text);
        }
    };
    askAll();
    askAll();
    const Calendar other("Europe/Berlin", "fr_FR");
    for (int hours = -11; hours <= 12; ++hours) {
        (void)DateFormat::skeleton(instant, "yMMMd", Calendar::fixedOffset(hours * 3600, "fr_FR"));
        (void)DateFormat::skeleton(instant, "MMMMy", other);
    }
    askAll();
}

TEST(DateFormatShortTime, NonFiniteDateIsEmpty) {
    const Calendar calendar("Europe/Berlin", "en_US");
    EXPECT_EQ(DateFormat::shortTime(dateFromSecondsSince1970(std::nan("")), calendar), "");
}

}  // namespace
}  // namespace kelto
