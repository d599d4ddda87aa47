#include "mainwindow/export/replacing_file.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace kelto {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

mode_t modeOf(const fs::path& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// A file that replaces another keeps that file's permissions, whatever the umask: a private
// file stays private. A new file gets the default under the umask (0666 & ~umask). Set-id bits
// are not carried over. The file being written has that mode before its first byte.
TEST(ReplacingFile, KeepsTheModeOfTheFileItReplaces) {
    struct Case {
        const char* name;
        std::optional<mode_t> old;  // none: no file there
        mode_t umask;
        mode_t expected;
    };
    const Case cases[] = {
        {"private file", 0600, 022, 0600},
        {"group-readable file under a strict umask", 0640, 077, 0640},
        {"shared file", 0664, 022, 0664},
        {"set-id bits", 06755, 022, 0755},
        {"new file", std::nullopt, 022, 0644},
        {"new file under a strict umask", std::nullopt, 077, 0600},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const fs::path path = fs::path(folder.path().toStdString()) / "out.csv";
    for (const auto& c : cases) {
        fs::remove(path);
        if (c.old) {
            std::ofstream(path) << "old";
            ASSERT_EQ(::chmod(path.c_str(), *c.old), 0) << c.name;
        }
        const mode_t previous = ::umask(c.umask);
        {
            ReplacingFile file(path);
            std::optional<fs::path> written;
            for (const auto& entry : fs::directory_iterator(path.parent_path())) {
                if (entry.path() != path) written = entry.path();
            }
            ASSERT_TRUE(written) << c.name;
            EXPECT_EQ(modeOf(*written), c.expected)
                << c.name << std::oct << ": 0" << modeOf(*written) << " while it is written";
            file.write("new", 3);
            file.commit();
        }
        ::umask(previous);
        EXPECT_EQ(read(path), "new") << c.name;
        EXPECT_EQ(modeOf(path), c.expected) << c.name << std::oct << " got 0" << modeOf(path);
        EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator{}), 1)
            << c.name << ": nothing else is left in the folder";
    }
}

}  // namespace
}  // namespace kelto
