#include "shell/kit/release_off_thread.h"

#include "db/release_lane.h"

namespace kelto::kit {

void releaseOffThread(std::shared_ptr<const void> value) {
    // Closed, and its thread joined, as the program ends.
    static db::ReleaseLane lane;
    lane.release(std::move(value));
}

}  // namespace kelto::kit
