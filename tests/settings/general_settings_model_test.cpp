/*
 * Exercises the general settings model in four areas. It checks whether a restart is offered by
 * comparing the stored tracking preferences with the snapshot in the fixture's trackingInForce,
 * and that pickers write user defaults at once. It checks a launch-at-login switch whose changes
 * and rereads run on the fixture's pool and show only after it settles. It also checks the
 * region's first weekday and the device name. Each case builds its own SettingsFixture, so no
 * defaults carry over between cases.
 */
#include <gtest/gtest.h>

#include "settings/general_settings_model.h"
#include "settings_fixture.h"

namespace kelto {
namespace {

using platform::DefaultsValue;
using Status = platform::LoginItem::Status;
namespace Keys = TrackingPreferences;

using Writes = std::vector<std::pair<std::string_view, DefaultsValue>>;

// Applies the pairs in order, so a later write to the same key replaces an earlier one; the
// changed-back cases rely on that.
void write(platform::UserDefaults& defaults, const Writes& writes) {
    for (const auto& [key, value] : writes) defaults.set(key, value);
}

// The restart is offered exactly while the stored tracking preferences differ from what this
// run started with, as the start read them (range checks included), however often Settings
// opened since.
TEST(GeneralSettingsModel, OffersARestartWhileTheTrackingPreferencesDifferFromTheStart) {
    // Each case writes in three phases: before the in-force snapshot, between a first model and
    // the one under test, and after that model exists.
    const struct {
        const char* name;
        Writes beforeStart;
        Writes beforeOpening;
        Writes afterOpening;
        bool needsRelaunch;
    } cases[] = {
        {"nothing stored", {}, {}, {}, false},
        {"sampling changed", {}, {}, {{Keys::samplingIntervalKey, 10.0}}, true},
        {"changed back",
         {},
         {},
         {{Keys::samplingIntervalKey, 10.0}, {Keys::samplingIntervalKey, 2.0}},
         false},
        {"away minutes changed", {}, {}, {{Keys::idleMinutesKey, std::int64_t{30}}}, true},
        {"shortest activity changed", {}, {}, {{Keys::minimumSegmentSecondsKey, 30.0}}, true},
        {"tray format only", {}, {}, {{Keys::menuBarFormatKey, std::string("project")}}, false},
        {"in range but no option", {{Keys::samplingIntervalKey, 3.0}}, {}, {}, false},
        {"out of range", {{Keys::samplingIntervalKey, 45.0}}, {}, {}, true},
        {"zero away minutes", {{Keys::idleMinutesKey, std::int64_t{0}}}, {}, {}, true},
        {"unreadable text", {{Keys::samplingIntervalKey, std::string("abc")}}, {}, {}, false},
        {"changed while Settings was closed", {}, {{Keys::samplingIntervalKey, 10.0}}, {}, true},
        {"changed back while Settings was closed",
         {{Keys::idleMinutesKey, std::int64_t{30}}},
         {{Keys::idleMinutesKey, std::int64_t{10}}, {Keys::idleMinutesKey, std::int64_t{30}}},
         {},
         false},
    };
    for (const auto& c : cases) {
        testing::SettingsFixture f;
        write(f.defaults, c.beforeStart);
        // Taken after the beforeStart writes, this snapshot stands for what the running tracker
        // started with; every later write is judged against it.
        f.trackingInForce = TrackingValues::current(f.defaults);
        // Settings opened and closed again: its own reading changes nothing.
        { GeneralSettingsModel earlier(f.services()); }
        write(f.defaults, c.beforeOpening);
        GeneralSettingsModel model(f.services());
        write(f.defaults, c.afterOpening);
        // Worked cases: writing 10.0 then 2.0 ends equal to the start, so false; a 45.0 stored
        // before the start is expected true though nothing changes afterwards, while unreadable
        // text stored before the start is expected false.
        EXPECT_EQ(model.state().needsRelaunch(), c.needsRelaunch) << c.name;
    }
}

TEST(GeneralSettingsModel, PickersWriteTheirPreferencesAtOnce) {
    testing::SettingsFixture f;
    GeneralSettingsModel model(f.services());
    EXPECT_EQ(model.state().menuBarFormat, MenuBarFormat::icon);
    model.setMenuBarFormat(MenuBarFormat::todayTotal);
    model.setIdleMinutes(15);
    model.setSamplingInterval(5);
    EXPECT_EQ(f.defaults.stringValue(Keys::menuBarFormatKey), "todayTotal");
    EXPECT_EQ(f.defaults.integerValue(Keys::idleMinutesKey), 15);
    EXPECT_EQ(model.state().menuBarFormat, MenuBarFormat::todayTotal);
    // The first two positions hold the values just picked, 5 and 15; the third, 3, is not touched
    // by these setters.
    EXPECT_EQ(model.state().stored, (TrackingValues{5, 15, 3}));
    // One second is singular, any other count plural.
    EXPECT_EQ(secondsText(1), "1 second");
    EXPECT_EQ(secondsText(10), "10 seconds");
}

// The switch always shows what the login item holds after a change, and a refusal in red until
// a change succeeds.
TEST(GeneralSettingsModel, TheLoginSwitchFollowsTheLoginItemAndShowsARefusal) {
    testing::SettingsFixture f;
    GeneralSettingsModel model(f.services());
    f.pool.settle();
    EXPECT_FALSE(model.state().launchAtLogin());

    f.loginItem->failure = "Could not create /home/u/.config/autostart: Permission denied";
    model.setLaunchAtLogin(true);
    // The change runs on the pool, so the switch is busy until it settles; the refusal leaves the
    // switch off and shows the login item's message verbatim.
    EXPECT_TRUE(model.state().launchBusy);
    f.pool.settle();
    EXPECT_FALSE(model.state().launchAtLogin());
    EXPECT_EQ(model.state().launchError, f.loginItem->failure);

    f.loginItem->failure.reset();
    f.loginItem->registering = Status::requiresApproval;
    model.setLaunchAtLogin(true);
    f.pool.settle();
    // requiresApproval counts as on, and this success clears the earlier refusal.
    EXPECT_TRUE(model.state().launchAtLogin());
    EXPECT_EQ(model.state().launchStatus, Status::requiresApproval);
    EXPECT_EQ(model.state().launchError, std::nullopt);

    // A change made elsewhere shows when the pane is shown again.
    f.loginItem->setStatus(Status::notRegistered);
    // The reread also runs on the pool, so the outside change shows only after settling.
    model.refreshLaunchStatus();
    f.pool.settle();
    EXPECT_FALSE(model.state().launchAtLogin());
}

TEST(GeneralSettingsModel, NamesTheDeviceAndTheFirstWeekdayOfTheRegion) {
    testing::SettingsFixture f;
    f.calendar = Calendar("Europe/Berlin", "de_DE");
    GeneralSettingsModel german(f.services());
    EXPECT_EQ(german.state().firstWeekday, "Montag");
    EXPECT_EQ(german.state().deviceName, "Test Mac");

    f.calendar = Calendar("America/New_York", "en_US");
    // Without the database no device name is known, so it is absent.
    f.withDatabase = false;
    GeneralSettingsModel american(f.services());
    EXPECT_EQ(american.state().firstWeekday, "Sunday");
    EXPECT_EQ(american.state().deviceName, std::nullopt);
}

}  // namespace
}  // namespace kelto
