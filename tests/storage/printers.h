/*
 * Lets GoogleTest print an AppUsage as {appID, name, seconds} when an expectation fails.
 */
#pragma once

#include <ostream>

#include "storage/app_usage.h"

namespace kelto {

inline void PrintTo(const AppUsage& u, std::ostream* os) {
    *os << "{" << u.appID << ", " << u.name << ", " << u.seconds << "}";
}

}  // namespace kelto
