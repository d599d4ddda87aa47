#pragma once

#include <string>
#include <vector>

namespace kelto::testing {

// Debian's Chromium as the tests start it: as a user starts it, on the test's display, with a
// profile of its own, and quiet on a machine without a network. It describes its pages on the
// accessibility bus only once a client asks it to.
inline std::vector<std::string> chromiumCommand(const std::string& profile,
                                                const std::vector<std::string>& extra) {
    std::vector<std::string> argv = {"chromium",
                                     "--no-sandbox",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + profile};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return argv;
}

}  // namespace kelto::testing
