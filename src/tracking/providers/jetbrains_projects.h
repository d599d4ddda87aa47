#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"

namespace kelto {

// The recent projects the JetBrains IDEs list in their "recentProjects.xml" files, read again
// at most once a minute. Thread-safe.
class JetBrainsProjects {
public:
    struct Project {
        // The project folder.
        std::string path;
        // The window title the IDE last gave the project.
        std::optional<std::string> frameTitle;
        // Only compared for order.
        double lastActivated = 0;
        bool operator==(const Project&) const = default;
    };

    // Paths of the files to read, looked for again at each reload.
    using Files = std::function<std::vector<std::string>()>;
    using Now = std::function<Date()>;

    static constexpr double reloadInterval = 60.0;

    // `home` stands for "$USER_HOME$" in the files.
    JetBrainsProjects(std::string home, Files files, Now now = currentDate);
    JetBrainsProjects(const JetBrainsProjects&) = delete;
    JetBrainsProjects& operator=(const JetBrainsProjects&) = delete;

    // The instance over the user's own files.
    static std::shared_ptr<JetBrainsProjects> shared();

    // The folder of the project a window shows: by its last window title, else by the project
    // name in such a title, else by folder name; the most recently activated wins.
    std::optional<std::string> path(const std::string& title, std::string_view projectName);

    // The existing recent-project files below a home folder, in the IDEs' settings folders.
    static std::vector<std::string> recentProjectFiles(const std::string& home);

private:
    const std::vector<Project>& currentProjects();

    std::string home_;
    Files files_;
    Now now_;
    // Held across a reload, so a second caller waits for it instead of reading the files too.
    std::mutex lock_;
    std::vector<Project> projects_;
    std::optional<Date> loadedAt_;
};

}  // namespace kelto
