#include "platform/linux/key_file.h"

#include <fstream>
#include <sstream>

#include "core/log.h"

namespace kelto::platform {

std::map<std::string, std::string> readKeyFile(const std::filesystem::path& file) {
    std::map<std::string, std::string> entries;
    std::ifstream in(file, std::ios::binary);
    if (!in) return entries;
    // Read in pieces up to one byte past the limit, whatever size the file says it has.
    std::string content;
    char piece[16 * 1024];
    while (content.size() <= kMaximumKeyFileBytes && in.read(piece, sizeof piece).gcount() > 0) {
        content.append(piece, static_cast<std::size_t>(in.gcount()));
    }
    if (content.size() > kMaximumKeyFileBytes) {
        log("app")->warn("Skipped {}: larger than {} bytes", file.string(), kMaximumKeyFileBytes);
        return entries;
    }
    std::istringstream lines(std::move(content));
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
