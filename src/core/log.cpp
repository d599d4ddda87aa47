/*
 * Gives one shared stderr logger per category, named "kelto." plus the category, created on first
 * request.
 */
#include "core/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <mutex>
#include <string>

namespace kelto {

std::shared_ptr<spdlog::logger> log(std::string_view category) {
    static std::mutex mutex;
    // The lock makes lookup and creation one step; spdlog throws when a name is registered twice.
    std::lock_guard lock(mutex);
    std::string name = "kelto." + std::string(category);
    if (auto existing = spdlog::get(name)) return existing;
    auto logger = spdlog::stderr_color_mt(name);
    logger->set_pattern("%Y-%m-%d %H:%M:%S.%e [%n] %l: %v");
    return logger;
}

}  // namespace kelto
