#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/desktop_fixture.h"
#include "support/scoped_environment.h"

namespace kelto {
namespace {

// The processes whose environment holds `entry`.
std::vector<std::string> processesWith(const std::string& entry) {
    std::vector<std::string> found;
    for (const auto& process : std::filesystem::directory_iterator("/proc")) {
        std::ifstream in(process.path() / "environ");
        std::stringstream text;
        text << in.rdbuf();
        std::string environment = text.str();
        std::istringstream entries(environment);
        for (std::string line; std::getline(entries, line, '\0');) {
            if (line == entry) found.push_back(process.path().filename());
        }
    }
    return found;
}

// The fixture the real-desktop tests stand on: everything it starts is there, and nothing of
// it is left when it goes.
TEST(DesktopFixture, StartsTheWholeDesktopAndLeavesNothingBehind) {
    pid_t server = 0;
    pid_t launched = 0;
    std::string busEntry;
    {
        // The session the tests run in lends the desktop's programs neither its accessibility
        // bus nor its Wayland display.
        testing::ScopedEnvironment outer({{"AT_SPI_BUS_ADDRESS", "unix:path=/nonexistent/a11y"},
                                          {"WAYLAND_DISPLAY", "wayland-outer"}});
        testing::DesktopFixture desktop({.tray = true, .accessibilityBus = true});
        if (!desktop.ready()) GTEST_SKIP() << desktop.problem();
        server = desktop.serverPid();
        busEntry = "DBUS_SESSION_BUS_ADDRESS=" + desktop.busAddress();
        auto trays = desktop.search({"--classname", "trayer"});
        ASSERT_FALSE(trays.empty());
        EXPECT_TRUE(desktop.busHasOwner("org.a11y.Bus"));
        EXPECT_FALSE(processesWith(busEntry).empty());

        auto output = testing::outputOf({"env"}, desktop.environment({"HOME=/nonexistent"}));
        ASSERT_TRUE(output);
        const std::string environment = "\n" + *output;
        EXPECT_NE(environment.find("\nDISPLAY=" + desktop.display() + "\n"), std::string::npos);
        EXPECT_NE(environment.find("\nHOME=/nonexistent\n"), std::string::npos);
        EXPECT_EQ(environment.find("AT_SPI_BUS_ADDRESS"), std::string::npos);
        EXPECT_EQ(environment.find("WAYLAND_DISPLAY"), std::string::npos);

        auto& program = desktop.launch({"sleep", "600"});
        ASSERT_TRUE(program.isRunning());
        launched = program.pid();
    }
    for (pid_t pid : {server, launched}) {
        EXPECT_EQ(kill(pid, 0), -1);
        EXPECT_EQ(errno, ESRCH);
    }
    EXPECT_TRUE(processesWith(busEntry).empty());
}

}  // namespace
}  // namespace kelto
