#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "core/calendar.h"
#include "core/date.h"

namespace kelto::platform {

// A few hundred a day is plenty; tens of thousands would stall any screen showing them.
struct OccurrenceLimits {
    std::size_t perDay = 300;
    std::size_t perRead = 3000;
};

// How many calendar occurrences one read hands on: a series that repeats every minute or
// second would otherwise put tens of thousands on one day. Occurrences count on the local day
// they start on (those that started before the read, on its first day). What does not fit is
// left out, and the first reason for that is kept to be logged.
class OccurrenceCap {
public:
    OccurrenceCap(Calendar local, Date readStart, OccurrenceLimits limits = {});

    // How many more occurrences the day of `start` may take.
    std::size_t roomOn(Date start);
    // How many more the read may take.
    std::size_t roomLeft() const { return limits_.perRead - taken_; }
    bool isFull() const { return roomLeft() == 0; }
    // Where the day that `start` counts on ends.
    Date endOfDay(Date start);

    // Takes one occurrence; false, and noted as left out, when its day or the read is full.
    bool admit(Date start);
    // Notes an occurrence that was left out before it was offered (its day was full).
    void refuse();
    // Why occurrences were left out; none while none were.
    const std::optional<std::string>& leftOut() const { return leftOut_; }

private:
    struct Day {
        Date start;
        Date end;
    };
    const Day& dayOf(Date start);

    Calendar local_;
    Date readStart_;
    OccurrenceLimits limits_;
    std::size_t taken_ = 0;
    // By the start of their day, in seconds since 1970.
    std::map<double, std::size_t> takenOn_;
    // The day asked last: a series asks about one day many times in a row.
    std::optional<Day> lastDay_;
    std::optional<std::string> leftOut_;
};

}  // namespace kelto::platform
