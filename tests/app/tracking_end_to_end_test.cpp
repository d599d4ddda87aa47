#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <fstream>
#include <map>

#include "platform/fake/fake_system_event_source.h"
#include "platform/fake/fake_system_info.h"
#include "platform/fake/fake_user_defaults.h"
#include "platform/linux/last_input_clock.h"
#include "platform/linux/linux_automation_scripts.h"
#include "platform/linux/x11_accessibility.h"
#include "platform/linux/x11_display.h"
#include "platform/linux/x11_idle_clock.h"
#include "platform/linux/x11_workspace.h"
#include "platform/qt_application.h"
#include "platform/x11_test_desktop.h"
#include "platform/xvfb_server.h"
#include "shell/app_state.h"
#include "support/scoped_environment.h"
#include "tracking/tracking_engine.h"

namespace kelto {
namespace {

using testing::X11TestDesktop;

struct SegmentRow {
    std::string appID;
    std::string contextType;
    std::optional<std::string> contextValue;
    std::optional<std::string> title;
    double seconds;
};

std::vector<SegmentRow> segments(SQLite::Database& db) {
    SQLite::Statement query(db,
                            "SELECT app_id, context_type, context_value, window_title, "
                            "ended_at - started_at FROM activity_segment WHERE deleted = 0 "
                            "ORDER BY started_at");
    std::vector<SegmentRow> rows;
    auto text = [&](int i) -> std::optional<std::string> {
        if (query.getColumn(i).isNull()) return std::nullopt;
        return query.getColumn(i).getString();
    };
    while (query.executeStep()) {
        rows.push_back({query.getColumn(0).getString(), query.getColumn(1).getString(), text(2),
                        text(3), query.getColumn(4).getDouble()});
    }
    return rows;
}

std::map<std::string, double> byApp(SQLite::Database& db, const char* sql) {
    SQLite::Statement query(db, sql);
    std::map<std::string, double> out;
    while (query.executeStep()) {
        out[query.getColumn(0).getString()] = query.getColumn(1).getDouble();
    }
    return out;
}

// The real engine, providers and database on a real X server, where a writer's window and a
// browser's can take turns at the front as a window manager would mark them.
class TrackingEndToEnd : public ::testing::Test {
protected:
    kelto::testing::XvfbServer server;
    QTemporaryDir home;
    kelto::testing::ScopedEnvironment dataHome{"XDG_DATA_HOME",
                                               home.filePath("data").toStdString()};
    std::optional<X11TestDesktop> desktop;
    Window writer = 0;
    Window browser = 0;
    std::shared_ptr<platform::X11Display> display;
    std::optional<platform::X11Workspace> workspace;
    platform::FakeSystemEventSource systemEvents;
    platform::FakeSystemInfo systemInfo{"Test Machine", "Model 1"};
    platform::FakeUserDefaults defaults;

    void SetUp() override {
        kelto::testing::qtApplication();
        if (server.display().empty()) GTEST_SKIP() << server.problem();
        auto applications = home.filePath("applications").toStdString();
        std::filesystem::create_directories(applications);
        std::ofstream(applications + "/org.example.Writer.desktop")
            << "[Desktop Entry]\nType=Application\nName=Writer\nStartupWMClass=writer\n";

        desktop.emplace(server.display());
        ASSERT_TRUE(desktop->isOpen());
        writer = desktop->create({"Report.odt - Writer", {{"writer", "writer"}}});
        browser = desktop->create(
            {"Release notes \xE2\x80\x94 Mozilla Firefox", {{"Navigator", "firefox-esr"}}});
        desktop->activate(writer);

        display = platform::X11Display::open(server.display());
        ASSERT_TRUE(display);
        workspace.emplace(display, platform::X11Display::open(server.display()),
                          std::make_shared<const platform::DesktopApplications>(
                              std::vector<std::filesystem::path>{applications}));
        defaults.set("tracking.samplingInterval", 1.0);
        defaults.set("tracking.minimumSegmentSeconds", 1.0);
    }

    std::unique_ptr<AppState> start(std::shared_ptr<const platform::IdleClock> idle) {
        auto state = std::make_unique<AppState>(AppState::Platform{
            *workspace, systemEvents, std::move(idle),
            std::make_shared<platform::X11Accessibility>(display),
            std::make_shared<platform::LinuxAutomationScripts>(), systemInfo, defaults});
        EXPECT_EQ(state->startupError(), std::nullopt);
        return state;
    }
    std::string databasePath() { return home.filePath("data/Kelto/kelto.sqlite").toStdString(); }
};

bool isCurrent(const TrackingEngine& engine, const char* appID, qint64 revision) {
    return engine.current() && engine.current()->appID == appID && engine.revision() >= revision;
}

TEST_F(TrackingEndToEnd, RecordsTheApplicationsThatTakeTurnsAtTheFront) {
    auto state = start(std::make_shared<platform::X11IdleClock>(display));
    EXPECT_NE(state->maintenance(), nullptr);
    TrackingEngine& engine = *state->tracking();

    // Saved once it has lasted the minimum; the switch closes it and the next one is saved too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return isCurrent(engine, "org.example.Writer", 1); }, 20000));
    EXPECT_EQ(engine.current()->appName, "Writer");
    desktop->activate(browser);
    ASSERT_TRUE(QTest::qWaitFor([&] { return isCurrent(engine, "firefox-esr", 3); }, 20000));
    emit systemEvents.willTerminate();
    EXPECT_EQ(engine.current(), std::nullopt);
    ASSERT_TRUE(engine.waitUntilSaved(std::chrono::seconds(10)));

    SQLite::Database db(databasePath(), SQLite::OPEN_READONLY);
    auto rows = segments(db);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].appID, "org.example.Writer");
    EXPECT_EQ(rows[0].contextType, "title");
    EXPECT_EQ(rows[0].contextValue, "Report.odt - Writer");
    EXPECT_EQ(rows[0].title, "Report.odt - Writer");
    // The desktop names the browser by its own id; its family's provider took the browser's
    // name off the page title.
    EXPECT_EQ(rows[1].appID, "firefox-esr");
    EXPECT_EQ(rows[1].contextValue, "Release notes");
    EXPECT_EQ(rows[1].title, "Release notes");
    for (const auto& row : rows) EXPECT_GE(row.seconds, 1.0) << row.appID;

    SQLite::Statement apps(db, "SELECT id, name FROM app ORDER BY id");
    std::vector<std::pair<std::string, std::string>> names;
    while (apps.executeStep()) names.emplace_back(apps.getColumn(0), apps.getColumn(1));
    EXPECT_EQ(names, (std::vector<std::pair<std::string, std::string>>{
                         {"firefox-esr", "firefox-esr"}, {"org.example.Writer", "Writer"}}));

    auto rollups = byApp(db, "SELECT app_id, SUM(seconds) FROM daily_rollup GROUP BY app_id");
    ASSERT_EQ(rollups.size(), 2u);
    EXPECT_NEAR(rollups["org.example.Writer"], rows[0].seconds, 1e-6);
    EXPECT_NEAR(rollups["firefox-esr"], rows[1].seconds, 1e-6);
}

// The user's last input comes while the writer is in front and the browser comes up after it:
// once the idle time reaches the threshold, the writer ends at that input and the browser's
// saved time goes.
TEST_F(TrackingEndToEnd, TimeAwayNeverCounts) {
    defaults.set("tracking.idleMinutes", std::int64_t{1});
    auto idle = std::make_shared<platform::LastInputClock>();
    auto state = start(idle);
    TrackingEngine& engine = *state->tracking();

    ASSERT_TRUE(QTest::qWaitFor([&] { return isCurrent(engine, "org.example.Writer", 1); }, 20000));
    const Date lastInput = currentDate();
    idle->setLastInput(platform::LastInputClock::Clock::now());
    desktop->activate(browser);
    ASSERT_TRUE(QTest::qWaitFor([&] { return isCurrent(engine, "firefox-esr", 3); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return engine.status() == TrackingStatus::of(TrackingStatus::Kind::idle); }, 120000));
    EXPECT_EQ(engine.current(), std::nullopt);
    ASSERT_TRUE(engine.waitUntilSaved(std::chrono::seconds(10)));

    SQLite::Database db(databasePath(), SQLite::OPEN_READONLY);
    auto rows = segments(db);
    ASSERT_EQ(rows.size(), 1u) << [&] {
        std::string said = "input at " + std::to_string(secondsSince1970(lastInput));
        SQLite::Statement all(db,
                              "SELECT app_id, started_at, ended_at, deleted FROM activity_segment");
        while (all.executeStep()) {
            said += "; " + all.getColumn(0).getString() + " " + all.getColumn(1).getString() +
                    " to " + all.getColumn(2).getString() + " deleted " +
                    all.getColumn(3).getString();
        }
        return said;
    }();
    EXPECT_EQ(rows[0].appID, "org.example.Writer");
    const double ended =
        db.execAndGet("SELECT ended_at FROM activity_segment WHERE deleted = 0").getDouble();
    EXPECT_NEAR(ended, secondsSince1970(lastInput), 0.5);
    auto rollups = byApp(db, "SELECT app_id, SUM(seconds) FROM daily_rollup GROUP BY app_id");
    EXPECT_NEAR(rollups["org.example.Writer"], rows[0].seconds, 1e-6);
    EXPECT_EQ(rollups["firefox-esr"], 0.0);
}

}  // namespace
}  // namespace kelto
