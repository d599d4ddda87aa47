#pragma once

// Realistic recorded activity written through the program's own storage code: about 850
// segments a day (fewer at weekends) over 40 apps with window titles, web addresses, files and
// folders, six projects with colours, icons and rules, and the rollups. The same seed gives the
// same activity (record ids included; the device id and clock stamps are new each time).

#include <cstddef>
#include <cstdint>

#include "core/calendar.h"
#include "core/date.h"

namespace kelto {
class AppDatabase;
}

namespace kelto::dataset {

struct Options {
    // Days from the one holding `begin` up to `end`; no activity starts or runs past `end`.
    Date begin;
    Date end;
    std::uint64_t seed = 1;
};

// Writes the projects and the activity into an empty database and rebuilds the rollups;
// returns the number of segments.
std::size_t write(AppDatabase& database, const Calendar& calendar, const Options& options);

}  // namespace kelto::dataset
