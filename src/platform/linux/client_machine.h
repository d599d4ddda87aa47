#pragma once

#include <string>
#include <string_view>

namespace kelto::platform {

// This machine's host name, as programs started here write it into WM_CLIENT_MACHINE; empty when
// the system gives none.
std::string thisMachineName();

// Whether a window whose WM_CLIENT_MACHINE is `clientMachine` runs on the machine named
// `thisMachine`, so that its _NET_WM_PID names a process here. Host names compare ignoring ASCII
// case; a bare name ("host") and a dotted one ("host.example.org") are the same machine when the
// bare one is the dotted one's first label; two dotted names must be equal. A window that names
// no machine or "localhost", or a machine whose own name is unknown, is taken as this one's.
bool isOfThisMachine(std::string_view clientMachine, std::string_view thisMachine);

}  // namespace kelto::platform
