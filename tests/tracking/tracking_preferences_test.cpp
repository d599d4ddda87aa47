/*
 * Tests that tracking preferences are read from a user-defaults store into the tracking
 * configuration, the context options and the menu bar format. Each test fills a FakeUserDefaults,
 * or a SettingsUserDefaults backed by a temporary INI file, then calls the TrackingPreferences
 * readers and compares what comes back with the defaults or the accepted values. Cases cover
 * missing keys, out-of-range, NaN, negative, wrong-type and text values. They show that a rejected
 * value falls back to its own default without disturbing other keys. In the settings-file test one
 * instance writes and a second reads the same file, so values make the round trip through the
 * file.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

#include "platform/fake/fake_user_defaults.h"
#include "platform/qt/settings_user_defaults.h"
#include "tracking/tracking_preferences.h"

namespace kelto {
namespace {

using platform::DefaultsValue;
using platform::FakeUserDefaults;
namespace P = TrackingPreferences;

// With nothing stored, every reader returns its default: 2 s sampling, 300 s idle, 3 s minimum
// segment, 30 s flush, 10 s maximum sample gap, and URL queries stripped.
TEST(TrackingPreferences, EmptyStoreGivesTheDefaults) {
    FakeUserDefaults d;
    auto c = P::configuration(d);
    EXPECT_EQ(c.samplingInterval, 2.0);
    EXPECT_EQ(c.idleThreshold, 300.0);
    EXPECT_EQ(c.segments.minimumDuration, 3.0);
    EXPECT_EQ(c.segments.flushInterval, 30.0);
    EXPECT_EQ(c.segments.maximumSampleGap, 10.0);
    EXPECT_TRUE(P::contextOptions(d).stripURLQueries);
}

// The rows mark the accepted ranges: sampling 1 to 30 s, idle 1 to 120 minutes (120 gives 7200 s),
// minimum segment 1 to 120 s. Anything outside a range, NaN, or text that does not parse gives the
// default. Text such as "7.5" parses, integers widen, and 10.9 idle minutes give 600 s, so the
// fraction is dropped before multiplying by 60.
TEST(TrackingPreferences, EachKeyIsJudgedOnItsOwn) {
    struct Case {
        std::string_view key;
        std::optional<DefaultsValue> stored;
        double expected;
    } cases[] = {
        {P::samplingIntervalKey, std::nullopt, 2.0},
        {P::samplingIntervalKey, 0.0, 2.0},
        {P::samplingIntervalKey, 1.0, 1.0},
        {P::samplingIntervalKey, 1.5, 1.5},
        {P::samplingIntervalKey, 30.0, 30.0},
        {P::samplingIntervalKey, 31.0, 2.0},
        {P::samplingIntervalKey, 0.5, 2.0},
        {P::samplingIntervalKey, -2.0, 2.0},
        {P::samplingIntervalKey, std::nan(""), 2.0},
        {P::samplingIntervalKey, std::string("abc"), 2.0},
        {P::samplingIntervalKey, std::string("7.5"), 7.5},
        {P::samplingIntervalKey, std::int64_t{5}, 5.0},
        {P::idleMinutesKey, std::nullopt, 300.0},
        {P::idleMinutesKey, std::int64_t{0}, 300.0},
        {P::idleMinutesKey, std::int64_t{1}, 60.0},
        {P::idleMinutesKey, std::int64_t{120}, 7200.0},
        {P::idleMinutesKey, std::int64_t{121}, 300.0},
        {P::idleMinutesKey, std::int64_t{-5}, 300.0},
        {P::idleMinutesKey, std::string("abc"), 300.0},
        {P::idleMinutesKey, 10.9, 600.0},
        {P::minimumSegmentSecondsKey, std::nullopt, 3.0},
        {P::minimumSegmentSecondsKey, 0.0, 3.0},
        {P::minimumSegmentSecondsKey, 0.9, 3.0},
        {P::minimumSegmentSecondsKey, 1.0, 1.0},
        {P::minimumSegmentSecondsKey, 31.0, 31.0},
        {P::minimumSegmentSecondsKey, 120.0, 120.0},
        {P::minimumSegmentSecondsKey, 121.0, 3.0},
        {P::minimumSegmentSecondsKey, std::string("abc"), 3.0},
    };
    for (const auto& c : cases) {
        // Each row gets a fresh store, so no value carries over from an earlier row.
        FakeUserDefaults d;
        if (c.stored) d.set(c.key, *c.stored);
        // A rejected value beside an accepted one leaves the accepted one in force.
        if (c.key != P::idleMinutesKey) d.set(P::idleMinutesKey, std::int64_t{10});
        auto config = P::configuration(d);
        double actual = c.key == P::samplingIntervalKey ? config.samplingInterval
                        : c.key == P::idleMinutesKey    ? config.idleThreshold
                                                        : config.segments.minimumDuration;
        // &c - cases is the row's index, shown when a row fails.
        EXPECT_EQ(actual, c.expected) << c.key << " row " << (&c - cases);
        // The 10 idle minutes set for every other key must read as 600 s, even in rows where that
        // key's own value was rejected.
        if (c.key != P::idleMinutesKey) {
            EXPECT_EQ(config.idleThreshold, 600.0);
        }
    }
}

TEST(TrackingPreferences, ValuesReadBackAsTextFromTheSettingsFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString file = dir.filePath("kelto.ini");
    {
        // The writer lives in its own block, so it is destroyed before the reader opens the same
        // file.
        platform::SettingsUserDefaults writer(file);
        writer.set(P::samplingIntervalKey, 1.5);
        writer.set(P::idleMinutesKey, std::int64_t{120});
        writer.set(P::minimumSegmentSecondsKey, std::string("abc"));
        writer.set(P::stripURLQueriesKey, false);
        writer.set(P::menuBarFormatKey, std::string("todayTotal"));
    }
    platform::SettingsUserDefaults reader(file);
    auto c = P::configuration(reader);
    EXPECT_EQ(c.samplingInterval, 1.5);
    EXPECT_EQ(c.idleThreshold, 7200.0);
    // The "abc" stored as the minimum segment is rejected, so the 3 s default holds.
    EXPECT_EQ(c.segments.minimumDuration, 3.0);
    EXPECT_FALSE(P::contextOptions(reader).stripURLQueries);
    EXPECT_EQ(P::menuBarFormat(reader), MenuBarFormat::todayTotal);
}

// A bool, the integers 0 and 1, and text are all read. "YES" gives true, but "abc" gives false
// rather than the default.
TEST(TrackingPreferences, StripURLQueries) {
    struct Case {
        std::optional<DefaultsValue> stored;
        bool expected;
    } cases[] = {
        {std::nullopt, true},       {false, false},          {true, true},
        {std::int64_t{0}, false},   {std::int64_t{1}, true}, {std::string("abc"), false},
        {std::string("YES"), true},
    };
    for (const auto& c : cases) {
        FakeUserDefaults d;
        if (c.stored) d.set(P::stripURLQueriesKey, *c.stored);
        EXPECT_EQ(P::contextOptions(d).stripURLQueries, c.expected) << (&c - cases);
    }
    // Removing the key after storing false brings back the default of true.
    FakeUserDefaults d;
    d.set(P::stripURLQueriesKey, false);
    d.remove(P::stripURLQueriesKey);
    EXPECT_TRUE(P::contextOptions(d).stripURLQueries);
}

// Only the exact texts "project" and "todayTotal" are matched. A different case, a leading space,
// empty text or a non-text value all give icon.
TEST(MenuBarFormat, StoredTextAndTitles) {
    struct Case {
        std::optional<DefaultsValue> stored;
        MenuBarFormat expected;
    } cases[] = {
        {std::nullopt, MenuBarFormat::icon},
        {std::string(""), MenuBarFormat::icon},
        {std::string("Project"), MenuBarFormat::icon},
        {std::string(" project"), MenuBarFormat::icon},
        {std::string("project"), MenuBarFormat::project},
        {std::string("todayTotal"), MenuBarFormat::todayTotal},
        {std::int64_t{1}, MenuBarFormat::icon},
    };
    for (const auto& c : cases) {
        FakeUserDefaults d;
        if (c.stored) d.set(P::menuBarFormatKey, *c.stored);
        EXPECT_EQ(P::menuBarFormat(d), c.expected) << (&c - cases);
    }
    // allCases lists icon, todayTotal, project in that order.
    EXPECT_EQ(
        allCases<MenuBarFormat>(),
        (std::vector{MenuBarFormat::icon, MenuBarFormat::todayTotal, MenuBarFormat::project}));
    EXPECT_EQ(title(MenuBarFormat::todayTotal), "Icon and today's total");
    EXPECT_EQ(title(MenuBarFormat::project), "Icon and current project");
    EXPECT_EQ(title(MenuBarFormat::icon), "Icon only");
}

}  // namespace
}  // namespace kelto
