#include "platform/linux/key_file.h"

#include <sstream>

#include "core/log.h"
#include "core/regular_file.h"

namespace kelto::platform {

std::map<std::string, std::string> readKeyFile(const std::filesystem::path& file) {
    std::map<std::string, std::string> entries;
    // Only a regular file: a pipe or device put there is never waited on.
    auto read = readRegularFile(file, kMaximumKeyFileBytes, Links::follow);
    if (read.outcome != FileRead::Outcome::read) {
        if (read.outcome == FileRead::Outcome::unreadable) {
            log("app")->warn("Skipped {}: {}", file.string(), read.text);
        }
        return entries;
    }
    std::istringstream lines(std::move(read.text));
    std::string group;
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            group = line.substr(1, line.size() - 2);
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        auto key = line.substr(0, eq);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        auto value = line.substr(eq + 1);
        if (!value.empty() && value.front() == ' ') value.erase(0, value.find_first_not_of(' '));
        entries.insert_or_assign(group + "/" + key, value);
    }
    return entries;
}

}  // namespace kelto::platform
