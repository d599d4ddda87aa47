#pragma once

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kelto::testing {

// What the scheduler counted of one thread so far: how long it ran and how long it was ready to
// run but waited for a core. A wait on a lock, a file or a socket is neither.
struct ThreadTimes {
    std::chrono::nanoseconds ran{0};
    std::chrono::nanoseconds waitedForACore{0};
};

// From a schedstat file of /proc; none where the kernel keeps no such figures.
inline std::optional<ThreadTimes> threadTimesIn(const std::string& file) {
    std::ifstream in(file);
    long long ran = 0, waited = 0;
    if (!(in >> ran >> waited)) return std::nullopt;
    return ThreadTimes{std::chrono::nanoseconds(ran), std::chrono::nanoseconds(waited)};
}

// A thread of another process (its main thread when `thread` is the process's id).
inline std::optional<ThreadTimes> threadTimes(pid_t process, pid_t thread) {
    return threadTimesIn("/proc/" + std::to_string(process) + "/task/" + std::to_string(thread) +
                         "/schedstat");
}

// The calling thread.
inline std::optional<ThreadTimes> ownThreadTimes() {
    return threadTimesIn("/proc/thread-self/schedstat");
}

// Every process that `root` started, and those they started, as /proc shows them now.
inline std::vector<pid_t> descendantsOf(pid_t root) {
    std::map<pid_t, std::vector<pid_t>> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string line;
        if (!std::getline(in, line)) continue;
        // The name in parentheses may hold spaces and parentheses of its own.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        char state = 0;
        pid_t parent = 0;
        if (rest >> state >> parent) children[parent].push_back(std::stoi(name));
    }
    std::vector<pid_t> found;
    for (std::vector<pid_t> next{root}; !next.empty();) {
        const pid_t process = next.back();
        next.pop_back();
        for (pid_t child : children[process]) {
            found.push_back(child);
            next.push_back(child);
        }
    }
    return found;
}

// The threads that serve what a test waits for.
struct Serving {
    // Every thread of these (the program that reads, the bus between it and what it reads).
    std::vector<pid_t> processes{};
    // Only the main thread of these: a browser answers its accessibility calls there, and what
    // its other threads do for a busy page is no part of an answer.
    std::vector<pid_t> mainThreadsOf{};
    // The thread that asks, when the test asks itself.
    bool callingThread = false;
};

// Whether cores were scarce for the threads that serve what a test waits for: whether they
// waited for a core, in all, at least a fifth of the span. What other programs of the machine
// wait for is theirs: however loaded the machine, an answer that never came was not waited for
// by these threads. False where the kernel keeps no such figures, so that nothing is excused
// there. Asked on the thread that made it when that one counts.
class CoreScarcity {
public:
    explicit CoreScarcity(Serving serving) : serving_(std::move(serving)), waited_(waits()) {}

    bool wasScarce() const {
        const auto span = std::chrono::steady_clock::now() - start_;
        std::chrono::nanoseconds waited{0};
        bool known = false;
        for (const auto& [thread, now] : waits()) {
            known = true;
            // A thread begun since waited all of its figure within the span.
            const auto before = waited_.find(thread);
            waited += now - (before == waited_.end() ? std::chrono::nanoseconds::zero()
                                                     : std::min(now, before->second));
        }
        return known && waited * 5 >= span;
    }

private:
    // Keyed by process and thread; the calling thread as process 0.
    using Waits = std::map<std::pair<pid_t, pid_t>, std::chrono::nanoseconds>;

    Waits waits() const {
        Waits found;
        const auto add = [&](pid_t process, pid_t thread) {
            if (auto times = threadTimes(process, thread)) {
                found[{process, thread}] = times->waitedForACore;
            }
        };
        if (serving_.callingThread) {
            if (auto own = ownThreadTimes()) found[{0, 0}] = own->waitedForACore;
        }
        for (pid_t process : serving_.processes) {
            if (process <= 0) continue;
            std::error_code error;
            const std::string tasks = "/proc/" + std::to_string(process) + "/task";
            for (const auto& entry : std::filesystem::directory_iterator(tasks, error)) {
                add(process, std::atoi(entry.path().filename().c_str()));
            }
        }
        for (pid_t process : serving_.mainThreadsOf) {
            if (process > 0) add(process, process);
        }
        return found;
    }

    Serving serving_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    Waits waited_;
};

}  // namespace kelto::testing
