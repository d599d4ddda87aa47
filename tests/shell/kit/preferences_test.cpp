/*
 * Checks the typed reads and writes over a user-defaults store. A stored value whose type or text
 * does not parse as the requested type reads as the caller's fallback. Every change to a key, made
 * through the preferences or directly on the store, is announced with that key. The tests share a
 * fake store with a Preferences object built on it, so writes made to either side are seen by
 * both.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>
#include <optional>
#include <string_view>

#include "platform/fake/fake_user_defaults.h"
#include "shell/kit/preferences.h"
#include "shell/ui_preferences.h"

namespace kelto::kit {
namespace {

// Stands in for the parse function that enumValue is given.
enum class Format { icon, todayTotal };
// Only the two exact spellings map to a value. Anything else gives nullopt, which enumValue treats
// as an unreadable value and answers with the fallback.
std::optional<Format> parseFormat(std::string_view s) {
    if (s == "icon") return Format::icon;
    if (s == "todayTotal") return Format::todayTotal;
    return std::nullopt;
}

TEST(PreferencesTest, WrongTypesAndMissingValuesReadAsTheDefault) {
    platform::FakeUserDefaults defaults;
    Preferences preferences(defaults);
    defaults.set("timeline.hourHeight", std::string("tall"));
    defaults.set("menuBar.format", std::int64_t{3});
    defaults.set("calendar.showOnTimeline", std::string("maybe"));
    defaults.set("tracking.idleMinutes", std::string("banana"));
    defaults.set("reports.appChartStyle", std::string("sideways"));
    // A NaN is stored as a double, yet it still reads as the fallback below.
    defaults.set("export.format", std::nan(""));

    EXPECT_EQ(preferences.doubleValue("timeline.hourHeight", 60), 60);
    EXPECT_EQ(preferences.stringValue("menuBar.format", "icon"), "icon");
    EXPECT_EQ(preferences.boolValue("calendar.showOnTimeline", true), true);
    EXPECT_EQ(preferences.integerValue("tracking.idleMinutes", 5), 5);
    EXPECT_EQ(preferences.enumValue("reports.appChartStyle", Format::icon, parseFormat),
              Format::icon);
    // So doubleValue rejects not-a-number values as well as values of the wrong type.
    EXPECT_EQ(preferences.doubleValue("export.format", 1.5), 1.5);
    EXPECT_EQ(preferences.integerValue("absent", 7), 7);

    // Values of the right type, and the store's text forms of them, read as stored.
    defaults.set("timeline.hourHeight", 90.0);
    // A numeric string counts as the store's text form of an integer: "10" reads as 10, while
    // "banana" above fell back to 5.
    defaults.set("tracking.idleMinutes", std::string("10"));
    defaults.set("reports.appChartStyle", std::string("todayTotal"));
    EXPECT_EQ(preferences.doubleValue("timeline.hourHeight", 60), 90);
    EXPECT_EQ(preferences.integerValue("tracking.idleMinutes", 5), 10);
    EXPECT_EQ(preferences.enumValue("reports.appChartStyle", Format::icon, parseFormat),
              Format::todayTotal);
}

// Five announcements are expected. Writing the same value twice is announced twice. A write made
// straight to the store, bypassing the preferences, is announced too.
TEST(PreferencesTest, EveryWriteIsAnnouncedWithItsKey) {
    platform::FakeUserDefaults defaults;
    Preferences preferences(defaults);
    QSignalSpy spy(&preferences, &Preferences::changed);
    preferences.set("timeline.grouping", "project");
    preferences.set("timeline.hourHeight", 80.0);
    preferences.set("timeline.hourHeight", 80.0);
    defaults.set("menuBar.format", std::string("icon"));  // written around the preferences
    preferences.remove("timeline.grouping");
    ASSERT_EQ(spy.count(), 5);
    QStringList keys;
    for (const auto& call : spy) keys << call.at(0).toString();
    EXPECT_EQ(keys, QStringList({"timeline.grouping", "timeline.hourHeight", "timeline.hourHeight",
                                 "menuBar.format", "timeline.grouping"}));
    // Once the key is removed, the read falls back to "app".
    EXPECT_EQ(preferences.stringValue("timeline.grouping", "app"), "app");
}

// Every declared key, stored with a type that does not read as its own, reads as its fallback;
// its own type reads back as written.
TEST(PreferencesTest, EveryDeclaredPreferenceReadsAWrongTypeAsItsFallback) {
    platform::FakeUserDefaults defaults;
    Preferences preferences(defaults);
    // Runs three steps per declared preference. A wrong-typed value must read as the fallback.
    // After removal it still reads as the fallback. A value written through the preferences must
    // read back unchanged.
    auto check = [&](const auto& preference, platform::DefaultsValue wrong, auto written) {
        SCOPED_TRACE(std::string(preference.key));
        defaults.set(preference.key, wrong);
        EXPECT_EQ(preferences.value(preference), preference.fallback);
        defaults.remove(preference.key);
        EXPECT_EQ(preferences.value(preference), preference.fallback);
        preferences.set(preference, written);
        EXPECT_EQ(preferences.value(preference), written);
    };
    check(UIPreferences::onboardingCompleted, std::string("perhaps"), true);
    check(UIPreferences::mainWindowFrame, true, std::string("30 40 700 500"));
    check(UIPreferences::timelineHourHeight, std::string("tall"), 300.0);
    // An enum rejects both a bare integer and a name with the wrong case ("ByApp").
    check(UIPreferences::timelineGrouping, std::int64_t{1}, TimelineGrouping::byApp);
    check(UIPreferences::timelineGrouping, std::string("ByApp"), TimelineGrouping::byApp);
    check(UIPreferences::showCalendarOnTimeline, std::string("maybe"), false);
    // The enum is stored as the text of its name, "byApp".
    EXPECT_EQ(defaults.stringValue(UIPreferences::timelineGrouping.key), "byApp");
}

// Listeners are registered per key, so each counter must move only for writes to its own key.
TEST(PreferencesTest, AKeysListenerHearsOnlyItsKey) {
    platform::FakeUserDefaults defaults;
    Preferences preferences(defaults);
    int frames = 0;
    int heights = 0;
    QObject context;
    preferences.onChange(UIPreferences::mainWindowFrame, &context, [&] { ++frames; });
    preferences.onChange(UIPreferences::timelineHourHeight, &context, [&] { ++heights; });
    // Ten writes give ten calls, which shows that changes are not coalesced.
    for (int i = 0; i < 10; ++i) preferences.set(UIPreferences::mainWindowFrame, std::to_string(i));
    preferences.set(UIPreferences::timelineHourHeight, 90.0);
    defaults.remove(UIPreferences::timelineHourHeight.key);
    defaults.set("timeline.hourHeightX", 1.0);  // a key that only begins like it
    EXPECT_EQ(frames, 10);
    // The height listener hears the write through the preferences and the removal made on the
    // store. It does not hear the key that merely begins the same way.
    EXPECT_EQ(heights, 2);
}

}  // namespace
}  // namespace kelto::kit
