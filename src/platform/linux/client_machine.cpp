#include "platform/linux/client_machine.h"

#include <sys/utsname.h>

#include <algorithm>

namespace kelto::platform {
namespace {

// A machine renamed over and over keeps only its latest names.
constexpr std::size_t kNamesKept = 8;

// Host names are ASCII; the locale has no say.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        return lower(x) == lower(y);
    });
}

// "host.example.org." is the full name written as rooted in the name system.
std::string_view withoutRootDot(std::string_view name) {
    if (name.ends_with('.')) name.remove_suffix(1);
    return name;
}

}  // namespace

std::string currentHostName() {
    utsname names{};
    if (uname(&names) != 0) return {};
    return names.nodename;
}

bool isOfThisMachine(std::string_view clientMachine, std::string_view thisMachine) {
    clientMachine = withoutRootDot(clientMachine);
    thisMachine = withoutRootDot(thisMachine);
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

ThisMachine::ThisMachine(HostName hostName) : hostName_(std::move(hostName)) {
    // The name at the start counts for the windows already open, read or not before a rename.
    if (auto name = hostName_(); !name.empty()) names_.push_back(std::move(name));
}

std::shared_ptr<ThisMachine> ThisMachine::shared() {
    static const auto machine = std::make_shared<ThisMachine>();
    return machine;
}

bool ThisMachine::runs(std::string_view clientMachine) {
    std::lock_guard lock(mutex_);
    if (std::ranges::any_of(names_, [&](const std::string& name) {
            return isOfThisMachine(clientMachine, name);
        })) {
        return true;
    }
    // A name none of the known ones: the machine may have been renamed to it since. Only then is
    // the system asked, so a read of this machine's own window makes no system call.
    std::string now = hostName_();
    if (now.empty()) return isOfThisMachine(clientMachine, now);
    if (std::ranges::find(names_, now) == names_.end()) {
        names_.push_back(now);
        if (names_.size() > kNamesKept) names_.erase(names_.begin());
    }
    return isOfThisMachine(clientMachine, now);
}

}  // namespace kelto::platform
