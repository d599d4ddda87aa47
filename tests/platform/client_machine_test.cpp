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
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isOfThisMachine(c.clientMachine, c.thisMachine), c.ours)
            << '"' << c.clientMachine << "\" on \"" << c.thisMachine << '"';
    }
}

}  // namespace
}  // namespace kelto::platform
