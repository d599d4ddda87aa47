#include "core/move_aside.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>

namespace kelto {
namespace {

namespace fs = std::filesystem;

class MoveAside : public ::testing::Test {
protected:
    MoveAside() {
        std::random_device random;
        folder_ = fs::temp_directory_path() /
                  ("kelto-move-aside-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(folder_);
    }
    ~MoveAside() override { fs::remove_all(folder_); }

    fs::path at() const { return folder_ / "kelto.sqlite-wal"; }
    // The names beside `at()` other than it.
    std::set<std::string> asideNames() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            const auto name = entry.path().filename().string();
            if (name.starts_with("kelto.sqlite-wal.")) names.insert(name);
        }
        return names;
    }
    static std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path folder_;
};

// Something planting the same kind of thing again at every start leaves one name aside, not
// one per start, when that loses nothing: a link replaces a link, a pipe a pipe, a second name
// of a file already set aside goes.
TEST_F(MoveAside, ThingsWithoutContentOrWithTheirContentAsideAlreadyReuseTheName) {
    const fs::path notes = folder_ / "notes";
    std::ofstream(notes) << "the user's own";
    struct Case {
        std::string name;
        std::function<void(int)> plant;
        std::function<void(const fs::path&)> check;
    };
    const Case cases[] = {
        {"link", [&](int n) { fs::create_symlink(folder_ / ("target" + std::to_string(n)), at()); },
         [&](const fs::path& aside) {
             EXPECT_EQ(fs::read_symlink(aside), folder_ / "target2");
         }},
        {"pipe", [&](int) { ASSERT_EQ(::mkfifo(at().c_str(), 0600), 0); },
         [](const fs::path& aside) { EXPECT_TRUE(fs::is_fifo(fs::symlink_status(aside))); }},
        {"second name", [&](int) { ASSERT_EQ(::link(notes.c_str(), at().c_str()), 0); },
         [&](const fs::path& aside) {
             EXPECT_TRUE(fs::equivalent(aside, notes));
             EXPECT_EQ(contents(notes), "the user's own");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int n = 0; n < 3; ++n) {
            c.plant(n);
            EXPECT_EQ(moveAside(at(), ".not-kelto"), fs::path(at().string() + ".not-kelto"));
            EXPECT_FALSE(fs::exists(fs::symlink_status(at())));
        }
        EXPECT_EQ(asideNames(), std::set<std::string>{"kelto.sqlite-wal.not-kelto"});
        c.check(at().string() + ".not-kelto");
        fs::remove(at().string() + ".not-kelto");
    }
}

// Content that may matter is never replaced: files of their own and folders each keep a name,
// and a link does not take the place of a file.
TEST_F(MoveAside, FilesAndFoldersAreNeverReplaced) {
    std::ofstream(at()) << "first";
    moveAside(at(), ".not-kelto");
    std::ofstream(at()) << "second";
    moveAside(at(), ".not-kelto");
    fs::create_directory(at());
    moveAside(at(), ".not-kelto");
    fs::create_directory(at());
    moveAside(at(), ".not-kelto");
    fs::create_symlink(folder_ / "elsewhere", at());
    moveAside(at(), ".not-kelto");

    EXPECT_EQ(asideNames(),
              (std::set<std::string>{"kelto.sqlite-wal.not-kelto", "kelto.sqlite-wal.not-kelto.1",
                                     "kelto.sqlite-wal.not-kelto.2", "kelto.sqlite-wal.not-kelto.3",
                                     "kelto.sqlite-wal.not-kelto.4"}));
    EXPECT_EQ(contents(at().string() + ".not-kelto"), "first");
    EXPECT_EQ(contents(at().string() + ".not-kelto.1"), "second");
    EXPECT_TRUE(fs::is_symlink(at().string() + ".not-kelto.4"));
}

}  // namespace
}  // namespace kelto
