#include "core/regular_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace kelto {
namespace {

namespace fs = std::filesystem;

// Only a regular file is read, never waiting on what stands there instead; a link is followed
// only when asked; a file past the limit is not read at all.
TEST(RegularFile, ReadsOnlyARegularFileAndNeverWaits) {
    const fs::path folder = fs::temp_directory_path() /
                            ("kelto-regular-file-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder);
    std::ofstream(folder / "file") << "text";
    fs::create_symlink(folder / "file", folder / "link");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    fs::create_directory(folder / "folder");
    using Outcome = FileRead::Outcome;
    const struct {
        const char* name;
        Links links;
        std::size_t limit;
        Outcome outcome;
        const char* text;
    } cases[] = {
        {"file", Links::refuse, 4, Outcome::read, "text"},
        {"file", Links::refuse, 3, Outcome::unreadable, "larger than 3 bytes"},
        {"link", Links::follow, 100, Outcome::read, "text"},
        {"link", Links::refuse, 100, Outcome::unreadable, "a symbolic link"},
        {"pipe", Links::follow, 100, Outcome::unreadable, "not a regular file"},
        {"folder", Links::follow, 100, Outcome::unreadable, "not a regular file"},
        {"missing", Links::follow, 100, Outcome::absent, ""},
    };
    for (const auto& c : cases) {
        const auto found = readRegularFile(folder / c.name, c.limit, c.links);
        EXPECT_EQ(found.outcome, c.outcome) << c.name;
        EXPECT_EQ(found.text, c.text) << c.name;
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace kelto
