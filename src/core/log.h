#pragma once

#include <spdlog/logger.h>

#include <memory>
#include <string_view>

namespace kelto {

// The named category loggers: "app", "tracking", "database", "maintenance", "calendar".
// An unknown category gets its own logger too, so a typo never crashes.
std::shared_ptr<spdlog::logger> log(std::string_view category);

}  // namespace kelto
