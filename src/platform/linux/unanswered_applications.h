#pragma once

#include <chrono>
#include <map>
#include <string>

namespace kelto::platform {

// The applications on the accessibility bus that let a read run out of its time, left alone
// for a while: a hung one would cost every sample its whole timeout, and libatspi keeps (leaks)
// the pending call of every call that runs out of time. The pause starts short and doubles with
// every such read in a row, up to a cap; a read answered in time ends it. A starting browser,
// whose first answers come late while it builds its tree, or any application on a busy
// machine, is read again within seconds and never lost for good.
class UnansweredApplications {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr Clock::duration kFirstPause = std::chrono::seconds(1);
    static constexpr Clock::duration kLongestPause = std::chrono::seconds(15);

    void noteUnanswered(const std::string& application, Clock::time_point now);
    void noteAnswered(const std::string& application);
    bool isResting(const std::string& application, Clock::time_point now) const;

private:
    struct Pause {
        Clock::duration length;
        Clock::time_point until;
    };
    std::map<std::string, Pause> pauses_;
};

}  // namespace kelto::platform
