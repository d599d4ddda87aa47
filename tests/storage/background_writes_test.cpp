#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "activity_fixture.h"
#include "storage/background_writes.h"

namespace kelto {
namespace {

// A save that asks for the writer during one of a long job's writes gets it before the job's
// next write: the writer's mutex is not handed on in turn, so the job would take it straight
// back, write after write.
TEST(BackgroundWrites, ASaveWaitingDuringAWriteIsDoneBeforeTheNext) {
    testing::FileDatabase database;
    db::Pool& pool = database->writer();
    BackgroundWrites writes(pool);
    std::atomic<int> saved = 0;
    std::vector<std::thread> saves;
    std::vector<int> savedBefore;
    for (int write = 0; write < 10; ++write) {
        writes.write([&](db::Connection&) {
            savedBefore.push_back(saved);
            saves.emplace_back([&] { pool.write([&](db::Connection&) { ++saved; }); });
            while (pool.waitingForWriter() == 0) std::this_thread::yield();
        });
    }
    for (auto& save : saves) save.join();
    EXPECT_EQ(savedBefore, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

}  // namespace
}  // namespace kelto
