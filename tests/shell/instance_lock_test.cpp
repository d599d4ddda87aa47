#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "shell/instance_lock.h"
#include "support/file_contents.h"

namespace kelto {
namespace {

namespace fs = std::filesystem;

// The lock is a plain file of the program's own: a link at its name is neither followed nor
// left to make its target, a pipe there is never waited on, and in each case one copy holds the
// lock and a second is refused.
TEST(InstanceLock, WhatStandsAtItsNameIsReplacedNotFollowed) {
    QTemporaryDir root;
    const fs::path folder = root.path().toStdString();
    const fs::path lock = folder / "kelto.lock";
    const fs::path elsewhere = folder / "elsewhere";
    const struct {
        const char* name;
        void (*make)(const fs::path& at, const fs::path& elsewhere);
    } cases[] = {
        {"link to a file",
         [](const fs::path& at, const fs::path& to) {
             std::ofstream(to) << "mine";
             fs::create_symlink(to, at);
         }},
        {"dangling link",
         [](const fs::path& at, const fs::path& to) { fs::create_symlink(to, at); }},
        {"pipe",
         [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(lock);
        fs::remove(elsewhere);
        c.make(lock, elsewhere);
        const bool hadTarget = fs::exists(elsewhere);
        {
            auto first = InstanceLock::acquire(lock);
            ASSERT_TRUE(std::holds_alternative<InstanceLock>(first))
                << std::get<InstanceLock::Refusal>(first).message;
            auto second = InstanceLock::acquire(lock);
            ASSERT_TRUE(std::holds_alternative<InstanceLock::Refusal>(second));
            EXPECT_EQ(std::get<InstanceLock::Refusal>(second).failure,
                      InstanceLock::Failure::heldByAnother);
        }
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lock)));
        EXPECT_EQ(fs::exists(elsewhere), hadTarget);
        if (hadTarget) {
            EXPECT_EQ(testing::fileContents(elsewhere), "mine");
        }
    }
}

}  // namespace
}  // namespace kelto
