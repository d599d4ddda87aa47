#pragma once

#include <functional>

#include "core/calendar.h"
#include "core/date.h"

class QThreadPool;

namespace kelto::kit {

// What a screen's model takes from the world: the time now, the user's calendar (time zone and
// locale) and the threads its reads and writes run on. The clock and the calendar are asked at
// each call and never kept, so a zone or locale change shows from the next question on; tests
// hand in fixed ones and a pool of their own.
struct Environment {
    std::function<Date()> now = currentDate;
    std::function<Calendar()> calendar = Calendar::current;
    // None: the background pool.
    QThreadPool* pool = nullptr;

    QThreadPool& threadPool() const;
};

}  // namespace kelto::kit
