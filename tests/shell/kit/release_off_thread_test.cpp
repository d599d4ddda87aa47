#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "shell/kit/release_off_thread.h"

namespace kelto::kit {
namespace {

// Tells where it is destroyed, once it may be.
struct Witness {
    std::shared_future<void> mayGo;
    std::shared_ptr<std::promise<std::thread::id>> goneOn;
    Witness(std::shared_future<void> gate, std::shared_ptr<std::promise<std::thread::id>> where)
        : mayGo(std::move(gate)), goneOn(std::move(where)) {}
    Witness(Witness&&) = default;
    ~Witness() {
        if (!goneOn) return;  // moved from
        mayGo.wait();
        goneOn->set_value(std::this_thread::get_id());
    }
};

TEST(ReleaseOffThreadTest, AValueIsFreedOnAnotherThreadWithoutWaitingForIt) {
    std::promise<void> gate;
    auto goneOn = std::make_shared<std::promise<std::thread::id>>();
    std::future<std::thread::id> where = goneOn->get_future();
    {
        Witness held(gate.get_future().share(), goneOn);
        // Its destructor waits for the gate: releasing it here would never return.
        releaseOffThread(std::move(held));
    }
    EXPECT_EQ(where.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    gate.set_value();
    ASSERT_EQ(where.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_NE(where.get(), std::this_thread::get_id());
}

}  // namespace
}  // namespace kelto::kit
