#include <gtest/gtest.h>

#include "platform/linux/client_machine.h"

namespace kelto::platform {
namespace {

TEST(ClientMachineTest, AWindowIsThisMachinesWhenItNamesThisMachineOrNone) {
    struct Case {
        const char* clientMachine;
        const char* thisMachine;
        bool ours;
    } cases[] = {
        {"workstation", "workstation", true},
        {"buildbox", "workstation", false},
        // No name, or none known here: as it always was, the window's process is taken.
        {"", "workstation", true},
        {"buildbox", "", true},
        {"localhost", "workstation", true},
        {"LOCALHOST.localdomain", "workstation.example.org", true},
        {"WorkStation", "workstation", true},
        {"WORKSTATION.EXAMPLE.ORG", "workstation.example.org", true},
        // The short and the full name of one machine.
        {"workstation.example.org", "workstation", true},
        {"workstation", "workstation.example.org", true},
        {"buildbox.example.org", "workstation", false},
        {"workstation", "buildbox.example.org", false},
        // Two full names: a host of the same short name elsewhere is another machine.
        {"workstation.example.net", "workstation.example.org", false},
        // A first label is a whole label, not a prefix.
        {"work", "workstation.example.org", false},
        {"workstation2.example.org", "workstation", false},
        // A full name rooted with a final dot, on either side, is that same name.
        {"workstation.example.org.", "workstation.example.org", true},
        {"WORKSTATION.example.org", "workstation.example.org.", true},
        {"workstation.", "workstation.example.org", true},
        {"workstation.example.org", "workstation.", true},
        {"localhost.", "workstation", true},
        {"buildbox.example.org.", "workstation.example.org", false},
        {"workstation.example.net.", "workstation.example.org.", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isOfThisMachine(c.clientMachine, c.thisMachine), c.ours)
            << '"' << c.clientMachine << "\" on \"" << c.thisMachine << '"';
    }
}

// The machine is renamed while the program runs: a window is its when it names the machine as
// it is named at the time of the read, or as it was named before (a window opened before the
// rename keeps the old name).
TEST(ClientMachineTest, ThisMachineGoesByItsNameAtEachReadAndByItsEarlierOnes) {
    std::string hostName = "kbox";
    ThisMachine machine([&] { return hostName; });
    EXPECT_TRUE(machine.runs("kbox"));
    EXPECT_FALSE(machine.runs("kbox2"));

    hostName = "kbox2";
    struct Case {
        const char* clientMachine;
        bool ours;
    } cases[] = {
        {"kbox2", true},
        {"KBOX2.example.org.", true},
        {"kbox", true},
        {"buildbox", false},
        {"", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(machine.runs(c.clientMachine), c.ours) << c.clientMachine;
    }

    // A name the system no longer gives at all leaves every window this machine's.
    hostName.clear();
    EXPECT_TRUE(machine.runs("buildbox"));
    hostName = "kbox3.example.org";
    EXPECT_TRUE(machine.runs("kbox3"));
    EXPECT_TRUE(machine.runs("kbox2"));
    EXPECT_FALSE(machine.runs("kbox3.example.net"));
}

// The name of the start counts before any read: the windows open then keep it after a rename.
TEST(ClientMachineTest, TheNameAtTheStartCountsAfterARenameBeforeAnyRead) {
    std::string hostName = "kbox";
    ThisMachine machine([&] { return hostName; });
    hostName = "kbox2";
    EXPECT_TRUE(machine.runs("kbox"));
    EXPECT_TRUE(machine.runs("kbox2"));
    EXPECT_FALSE(machine.runs("buildbox"));
}

}  // namespace
}  // namespace kelto::platform
