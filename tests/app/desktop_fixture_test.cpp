#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/desktop_fixture.h"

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
    std::string busEntry;
    {
        testing::DesktopFixture desktop({.tray = true, .accessibilityBus = true});
        if (!desktop.ready()) GTEST_SKIP() << desktop.problem();
        server = desktop.serverPid();
        busEntry = "DBUS_SESSION_BUS_ADDRESS=" + desktop.busAddress();
        auto trays = desktop.search({"--classname", "trayer"});
        ASSERT_FALSE(trays.empty());
        EXPECT_TRUE(desktop.busHasOwner("org.a11y.Bus"));
        EXPECT_FALSE(processesWith(busEntry).empty());
    }
    EXPECT_EQ(kill(server, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_TRUE(processesWith(busEntry).empty());
}

}  // namespace
}  // namespace kelto
