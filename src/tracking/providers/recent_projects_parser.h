#pragma once

#include <QtGlobal>

#include <string>
#include <string_view>
#include <vector>

#include "tracking/providers/jetbrains_projects.h"

namespace kelto {

// Reads the project entries of a JetBrains "recentProjects.xml" file. External entities are
// never resolved. A malformed file gives the entries completed before the fault.
class RecentProjectsParser {
public:
    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

    // Nothing for a file that cannot be read or is larger than kMaxFileBytes.
    static std::vector<JetBrainsProjects::Project> parse(const std::string& file,
                                                         const std::string& home);
    static std::vector<JetBrainsProjects::Project> parseData(std::string_view data,
                                                             const std::string& home);

    // A decimal number as the files write it; 0 when it is none or not finite.
    static double timestamp(std::string_view text);
};

}  // namespace kelto
