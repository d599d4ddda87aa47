#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelto::platform {

// The files of freedesktop icon themes: a theme, the themes it inherits, then "hicolor", and
// at last the unthemed pixmaps folders. The themes' index files are read once, at
// construction; lookups only look for files, so one theme serves any number of threads.
class IconTheme {
public:
    struct Folders {
        // Each holds themes, one folder per theme ($XDG_DATA_HOME/icons, ~/.icons,
        // $XDG_DATA_DIRS/icons).
        std::vector<std::filesystem::path> themes;
        // Icons outside any theme ($XDG_DATA_DIRS/pixmaps).
        std::vector<std::filesystem::path> pixmaps;

        static Folders standard();
    };

    IconTheme(Folders folders, std::string_view themeName);

    // The file of the icon `name` nearest to `pixels` in the first theme of the chain that has
    // it, else in the pixmaps folders; none for a name that is empty or holds a "/".
    std::optional<std::filesystem::path> find(std::string_view name, int pixels) const;

    // The themes looked in, in order.
    std::vector<std::string> chain() const;

private:
    struct Directory {
        std::string path;
        enum class Type { fixed, scalable, threshold } type = Type::threshold;
        int size = 0;
        int minSize = 0;
        int maxSize = 0;
        int threshold = 2;
        int scale = 1;

        int distance(int pixels) const;
    };
    struct Theme {
        std::string name;
        std::vector<Directory> directories;
    };

    Folders folders_;
    std::vector<Theme> themes_;
};

}  // namespace kelto::platform
