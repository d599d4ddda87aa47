#include "platform/linux/unanswered_applications.h"

#include <algorithm>

namespace kelto::platform {

void UnansweredApplications::noteUnanswered(const std::string& application,
                                            Clock::time_point now) {
    // Applications long quiet, answered or gone from the bus, start afresh.
    std::erase_if(pauses_,
                  [&](const auto& entry) { return entry.second.until + kLongestPause < now; });
    auto [it, first] = pauses_.try_emplace(application, Pause{kFirstPause, now});
    if (!first) it->second.length = std::min(it->second.length * 2, kLongestPause);
    it->second.until = now + it->second.length;
}

void UnansweredApplications::noteAnswered(const std::string& application) {
    pauses_.erase(application);
}

bool UnansweredApplications::isResting(const std::string& application,
                                       Clock::time_point now) const {
    auto it = pauses_.find(application);
    return it != pauses_.end() && now < it->second.until;
}

}  // namespace kelto::platform
