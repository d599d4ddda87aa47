/*
 * Starts AppState over fake platform services and checks which services exist after each kind of
 * start. StartUp adds a fake updater and notifier to the shared fakes and builds a new AppState on
 * each call. A normal start opens kelto.sqlite in the data folder and starts tracking,
 * maintenance, permission monitoring and the updater. A database that fails to open becomes the
 * startup error and leaves only permission monitoring and updates. The test-harness variable gives
 * an in-memory database and nothing else, and two starts in one process must not share services.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/fake/fake_notifier.h"
#include "platform/fake/fake_updater.h"
#include "storage/app_database.h"
#include "support/app_state_fakes.h"
#include "support/log_capture.h"
#include "support/scoped_environment.h"

namespace kelto {
namespace {

using kelto::testing::ScopedEnvironment;

// A start-up that could update itself and notify.
struct StartUp : testing::AppStateFakes {
    // Kept as a member so tests can read its driver after start: a set driver shows that AppState
    // started the updater.
    std::shared_ptr<platform::FakeUpdater> updater = std::make_shared<platform::FakeUpdater>();

    std::unique_ptr<AppState> start() {
        AppState::Platform services = platform();
        // The fakes' Platform is copied by value and its updater and notifier are replaced, so
        // this start gets this StartUp's updater.
        services.updater = updater;
        services.notifier = std::make_shared<platform::FakeNotifier>();
        return std::make_unique<AppState>(services);
    }
};

TEST(AppState, ANormalStartMakesEveryServiceAndStartsPolling) {
    StartUp startUp;
    auto state = startUp.start();

    EXPECT_FALSE(state->startupError());
    ASSERT_NE(state->database(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(startUp.dataFolder() / "kelto.sqlite"));
    EXPECT_NE(state->tracking(), nullptr);
    EXPECT_NE(state->maintenance(), nullptr);
    EXPECT_TRUE(state->permissions().isMonitoring());
    EXPECT_TRUE(state->updates().isAvailable());
    EXPECT_NE(startUp.updater->driver, nullptr);
}

// The test runs as root, so file modes cannot make the open fail: the file system's shape does.
TEST(AppState, ADatabaseThatCannotOpenBecomesTheStartupErrorAndOnlyPollingRuns) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& dataFolder)> breakIt;
    };
    // One writes a file where the data folder's parent should be; the other puts a folder where
    // the database file belongs. Both break the open even when running as root.
    const Case cases[] = {
        {"data folder's parent is a file",
         [](const auto& folder) { std::ofstream(folder.parent_path()) << "not a folder"; }},
        {"database path is a folder",
         [](const auto& folder) { std::filesystem::create_directories(folder / "kelto.sqlite"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartUp startUp;
        c.breakIt(startUp.dataFolder());
        // The capture begins before start so the error logged while AppState is constructed is
        // counted.
        kelto::testing::LogCapture log("app");
        auto state = startUp.start();

        ASSERT_TRUE(state->startupError());
        EXPECT_FALSE(state->startupError()->empty());
        EXPECT_EQ(log.occurrences("Could not open the database: " + *state->startupError()), 1)
            << log.text();
        EXPECT_EQ(state->database(), nullptr);
        EXPECT_EQ(state->tracking(), nullptr);
        EXPECT_EQ(state->calendar(), nullptr);
        EXPECT_EQ(state->maintenance(), nullptr);
        EXPECT_TRUE(state->permissions().isMonitoring());
        EXPECT_TRUE(state->updates().isAvailable());
    }
}

TEST(AppState, UnderTheTestHarnessOnlyPermissionsUpdatesAndAnInMemoryDatabaseExist) {
    StartUp startUp;
    // Set before start so the AppState built next sees it.
    ScopedEnvironment harness(AppState::kTestHarnessVariable, "1");
    auto state = startUp.start();

    ASSERT_NE(state->database(), nullptr);
    EXPECT_EQ(state->database()->localDevice().name, "Test Mac");
    EXPECT_FALSE(std::filesystem::exists(startUp.dataFolder()));
    EXPECT_FALSE(state->startupError());
    EXPECT_EQ(state->tracking(), nullptr);
    EXPECT_EQ(state->calendar(), nullptr);
    EXPECT_EQ(state->maintenance(), nullptr);
    EXPECT_FALSE(state->permissions().isMonitoring());
    // The build could update, but the harness never starts the updater.
    EXPECT_FALSE(state->updates().isAvailable());
    EXPECT_EQ(startUp.updater->driver, nullptr);
}

// Nothing of a start-up is process-wide: a second one beside the first starts its own services
// on its own database.
TEST(AppState, TwoStartsInOneProcessKeepTheirOwnServices) {
    auto first = std::make_unique<StartUp>();
    auto one = first->start();
    auto second = std::make_unique<StartUp>();
    auto two = second->start();

    ASSERT_TRUE(one->tracking() && two->tracking());
    EXPECT_NE(one->database(), two->database());
    EXPECT_NE(one->database()->location(), two->database()->location());
    EXPECT_NE(&one->permissions(), &two->permissions());
    // The first AppState goes before its fakes, and both go before the second is checked, so
    // anything shared would show as a stopped monitor or a missing tracker.
    one.reset();
    first.reset();
    EXPECT_TRUE(two->permissions().isMonitoring());
    EXPECT_NE(two->tracking(), nullptr);
}

}  // namespace
}  // namespace kelto
