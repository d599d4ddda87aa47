#pragma once

#include <stdlib.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dbus_daemon.h"
#include "support/child_program.h"
#include "support/scoped_environment.h"

namespace kelto::testing {

// Whether the name has an owner on the bus that dbus-send reaches with `bus` ("--session" or
// "--bus=ADDRESS") in `environment`.
inline bool nameHasOwner(const std::string& bus, const std::string& name,
                         const std::vector<std::string>& environment) {
    auto output =
        outputOf({"dbus-send", bus, "--print-reply", "--dest=org.freedesktop.DBus",
                  "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name},
                 environment);
    return output && output->find("boolean true") != std::string::npos;
}

// What every desktop of the tests has: a session bus, a folder of its own with the log of its
// programs, the programs a test started on it, and the reason when it could not come up. The
// kind of desktop says what puts a program on it (`variables`).
class TestDesktop {
public:
    TestDesktop(const TestDesktop&) = delete;
    TestDesktop& operator=(const TestDesktop&) = delete;

    bool ready() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }
    // A folder of the desktop's own, for its programs' homes and files; gone with the desktop.
    const std::filesystem::path& folder() const { return folder_; }
    const std::filesystem::path& log() const { return log_; }
    const std::string& busAddress() const { return bus_->address(); }

    // What puts a program on this desktop. None: removed.
    virtual ScopedEnvironment::Values variables() const = 0;

    // The environment programs on this desktop run with, with `extra` added.
    std::vector<std::string> environment(const std::vector<std::string>& extra = {}) const {
        std::vector<std::string> changes;
        for (const auto& [name, value] : variables()) {
            changes.push_back(value ? name + "=" + *value : name);
        }
        changes.insert(changes.end(), extra.begin(), extra.end());
        return environmentWith(changes);
    }

    // Starts a program on this desktop, with `extra` in its environment and its output in
    // `output`, or else the desktop's log; it is ended with the desktop, before the desktop's
    // own programs.
    ChildProgram& launch(const std::vector<std::string>& argv,
                         const std::vector<std::string>& extra = {},
                         const std::filesystem::path& output = {}) {
        return *programs_.emplace_back(std::make_unique<ChildProgram>(
            argv, environment(extra), (output.empty() ? log_ : output).string()));
    }

    // Whether the name has an owner on the session bus, or else on the bus at `address`.
    bool busHasOwner(const std::string& name, const std::string& address = {}) const {
        return nameHasOwner(address.empty() ? "--session" : "--bus=" + address, name,
                            environment());
    }

protected:
    TestDesktop() : bus_(std::make_shared<DBusDaemon>()) {}
    // On the session bus `bus`, which other desktops may share.
    explicit TestDesktop(std::shared_ptr<const DBusDaemon> bus) : bus_(std::move(bus)) {}
    // The kind of desktop ends the programs of a test first, then its own.
    virtual ~TestDesktop() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

    // Checks that the programs are installed and the bus runs, and makes the desktop's folder
    // (owner only) named after `kind`; false, with the problem said, when one of them fails.
    bool prepare(std::initializer_list<const char*> programs, const std::string& kind) {
        for (const char* program : programs) {
            if (!findProgram(program)) {
                problem_ = std::string(program) + " is not installed";
                return false;
            }
        }
        if (bus_->address().empty()) {
            problem_ = bus_->problem();
            return false;
        }
        std::string pattern = "/tmp/kelto-" + kind + "-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            problem_ = "no temporary folder";
            return false;
        }
        folder_ = pattern;
        log_ = folder_ / "programs.log";
        return true;
    }

    std::shared_ptr<const DBusDaemon> bus_;
    std::filesystem::path folder_;
    std::filesystem::path log_;
    std::vector<std::unique_ptr<ChildProgram>> programs_;
    std::string problem_;
};

}  // namespace kelto::testing
