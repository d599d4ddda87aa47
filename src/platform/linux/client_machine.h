#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kelto::platform {

// This machine's host name as the system has it now, as programs started now write it into
// WM_CLIENT_MACHINE; empty when the system gives none. A system call, no lookup.
std::string currentHostName();

// Whether a window whose WM_CLIENT_MACHINE is `clientMachine` runs on the machine named
// `thisMachine`, so that its _NET_WM_PID names a process here. Host names compare ignoring ASCII
// case and a trailing dot; a bare name ("host") and a dotted one ("host.example.org") are the
// same machine when the bare one is the dotted one's first label; two dotted names must be equal.
// A window that names no machine or "localhost", or a machine whose own name is unknown, is taken
// as this one's.
bool isOfThisMachine(std::string_view clientMachine, std::string_view thisMachine);

// The names this machine goes by while the program runs. The host name can change meanwhile (a
// rename, a name the network hands out): it is read again whenever a window gives a name none of
// the known ones, and the names it had since the program started still count, as windows opened
// before a rename keep giving theirs.
class ThisMachine {
public:
    using HostName = std::function<std::string()>;

    explicit ThisMachine(HostName hostName = currentHostName);
    // The one every connection of the process shares.
    static std::shared_ptr<ThisMachine> shared();

    // Whether a window whose WM_CLIENT_MACHINE is `clientMachine` runs here, by the name the
    // machine has at the time of the ask or one it had before.
    bool runs(std::string_view clientMachine);

private:
    HostName hostName_;
    std::mutex mutex_;
    // Oldest first.
    std::vector<std::string> names_;
};

}  // namespace kelto::platform
