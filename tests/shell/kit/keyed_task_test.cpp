/*
 * Checks KeyedTask, which runs work for a key on a thread pool. It hands the result or error text
 * to the receiver's thread only while that key is still current. Gates hold work open so the test
 * can finish it after the key has moved on, after cancel, or after the receiver or task is gone.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>

#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/kit/keyed_task.h"

namespace kelto::kit {
namespace {

// Lets the test decide when a piece of work finishes.
struct Gate {
    std::promise<void> promise;
    // The shared future can be copied into each work lambda, which blocks in wait until open
    // fulfils the promise.
    std::shared_future<void> future = promise.get_future().share();
    void open() { promise.set_value(); }
};

class KeyedTaskTest : public ::testing::Test {
protected:
    // Everything queued to the GUI thread has been handled once the pool is idle.
    void settle() {
        // waitForDone lets every worker finish, and the flush then runs the deliveries they
        // queued.
        pool.waitForDone();
        QCoreApplication::sendPostedEvents();
    }

    QThreadPool pool;
    QObject receiver;
    std::vector<std::string> results;
    std::vector<std::string> errors;
};

TEST_F(KeyedTaskTest, ALateResultOfAnOldKeyIsDropped) {
    KeyedTask<int, std::string> task(
        &receiver, [&](std::string r) { results.push_back(r); },
        [&](const std::string& e) { errors.push_back(e); }, &pool);
    Gate slow;
    EXPECT_TRUE(task.setKey(1, [f = slow.future] {
        f.wait();
        return std::string("day 1");
    }));
    EXPECT_TRUE(task.setKey(2, [] { return std::string("day 2"); }));
    // Waiting for key 2's result first makes key 1's result, released only afterwards, the late
    // one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !results.empty(); }));
    slow.open();
    settle();
    EXPECT_EQ(results, std::vector<std::string>{"day 2"});
    EXPECT_FALSE(task.isRunning());
    EXPECT_EQ(task.key(), 2);
}

TEST_F(KeyedTaskTest, SameKeyDoesNotRestartButRestartDoes) {
    KeyedTask<std::string, std::string> task(&receiver, [&](std::string r) { results.push_back(r); },
                                             {}, &pool);
    EXPECT_TRUE(task.setKey("q", [] { return std::string("first"); }));
    // A second setKey with the current key returns false and does not run its work. restart reruns
    // even for the same key.
    EXPECT_FALSE(task.setKey("q", [] { return std::string("ignored"); }));
    settle();
    task.restart("q", [] { return std::string("again"); });
    settle();
    EXPECT_EQ(results, (std::vector<std::string>{"first", "again"}));
}

TEST_F(KeyedTaskTest, ErrorsComeBackAsTextAndStaleErrorsAreDropped) {
    KeyedTask<int, std::string> task(
        &receiver, [&](std::string r) { results.push_back(r); },
        [&](const std::string& e) { errors.push_back(e); }, &pool);
    Gate slow;
    task.setKey(1, [f = slow.future]() -> std::string {
        f.wait();
        // Key 1's failure is thrown only after key 2 took over, so its error text is dropped like
        // a stale result.
        throw std::runtime_error("stale failure");
    });
    task.setKey(2, []() -> std::string { throw std::runtime_error("disk I/O error"); });
    slow.open();
    settle();
    EXPECT_EQ(errors, std::vector<std::string>{"disk I/O error"});
    EXPECT_TRUE(results.empty());
}

TEST_F(KeyedTaskTest, NothingIsDeliveredOnceTheReceiverOrTheTaskIsGone) {
    auto* shortLived = new QObject;
    KeyedTask<int, std::string> orphaned(shortLived, [&](std::string r) { results.push_back(r); },
                                         {}, &pool);
    Gate slow;
    orphaned.setKey(1, [f = slow.future] {
        f.wait();
        return std::string("late");
    });
    // The receiver dies while its work is blocked. The second task below is itself destroyed with
    // its work still blocked. Neither may deliver once the gates open.
    delete shortLived;

    Gate slow2;
    {
        KeyedTask<int, std::string> dropped(&receiver, [&](std::string r) { results.push_back(r); },
                                            {}, &pool);
        dropped.setKey(1, [f = slow2.future] {
            f.wait();
            return std::string("late too");
        });
    }
    slow.open();
    slow2.open();
    settle();
    EXPECT_TRUE(results.empty());
}

TEST_F(KeyedTaskTest, CancelDropsTheRunningWorkAndForgetsTheKey) {
    KeyedTask<int, std::string> task(&receiver, [&](std::string r) { results.push_back(r); }, {},
                                     &pool);
    task.setKey(1, [] { return std::string("one"); });
    // Cancel comes before settling, so the queued work's result is dropped. Because the key is
    // forgotten, setting the same key starts the work again.
    task.cancel();
    settle();
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(task.setKey(1, [] { return std::string("one"); }));
    settle();
    EXPECT_EQ(results, std::vector<std::string>{"one"});
}

}  // namespace
}  // namespace kelto::kit
