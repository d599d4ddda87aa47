#include "platform/linux/client_machine.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

namespace kelto::platform {
namespace {

// Host names are ASCII; the locale has no say.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        return lower(x) == lower(y);
    });
}

}  // namespace

std::string thisMachineName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

bool isOfThisMachine(std::string_view clientMachine, std::string_view thisMachine) {
    if (clientMachine.empty() || thisMachine.empty()) return true;
    // Some programs in containers or sandboxes of this machine write this.
    if (sameIgnoringCase(clientMachine, "localhost") ||
        sameIgnoringCase(clientMachine, "localhost.localdomain")) {
        return true;
    }
    const bool clientDotted = clientMachine.find('.') != std::string_view::npos;
    const bool thisDotted = thisMachine.find('.') != std::string_view::npos;
    // One side may give its short name where the other gives its full one; two full names in
    // different domains are different machines.
    if (clientDotted && !thisDotted)
        clientMachine = clientMachine.substr(0, clientMachine.find('.'));
    if (thisDotted && !clientDotted) thisMachine = thisMachine.substr(0, thisMachine.find('.'));
    return sameIgnoringCase(clientMachine, thisMachine);
}

}  // namespace kelto::platform
