#include "platform/linux/data_folders.h"

#include <cstdlib>
#include <string>

#include "core/home_directory.h"

namespace kelto::platform {

std::vector<std::filesystem::path> dataFolders() {
    std::vector<std::filesystem::path> folders;
    if (const char* home = std::getenv("XDG_DATA_HOME"); home && home[0] == '/') {
        folders.emplace_back(home);
    } else {
        folders.push_back(std::filesystem::path(homeDirectory()) / ".local/share");
    }
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    const std::string list = dirs && dirs[0] ? dirs : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    while (start <= list.size()) {
        auto end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        if (end > start && list[start] == '/')
            folders.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

}  // namespace kelto::platform
