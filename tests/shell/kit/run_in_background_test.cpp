/*
 * Checks how work sent to a thread pool reports back. Results, completions and failures come back
 * to a receiver object as posted events. A thrown exception is logged under its category and
 * handed to an optional handler, and a receiver destroyed before the work ends hears nothing.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThreadPool>

#include <future>
#include <memory>
#include <stdexcept>
#include <string>

#include "shell/kit/run_in_background.h"
#include "support/log_capture.h"

namespace kelto::kit {
namespace {

class RunInBackgroundTest : public ::testing::Test {
protected:
    // A single worker thread runs the jobs one after another.
    RunInBackgroundTest() { pool.setMaxThreadCount(1); }
    // Waits for every job, then delivers the posted replies, which is the point where callbacks
    // fire.
    void settle() {
        pool.waitForDone();
        QCoreApplication::sendPostedEvents();
    }
    QThreadPool pool;
};

TEST_F(RunInBackgroundTest, ResultsAndFailuresComeBackToTheReceiver) {
    QObject receiver;
    std::optional<int> result;
    bool done = false;
    std::optional<std::string> failed;
    testing::LogCapture log("database");

    runInBackground(&receiver, pool, [] { return 42; }, [&](int r) { result = r; });
    runInBackground(&receiver, pool, [] {}, [&] { done = true; });
    runInBackground(
        &receiver, pool, []() -> int { throw std::runtime_error("disk full"); },
        [&](int) { ADD_FAILURE() << "a failure is no result"; },
        {.message = "Could not save", .category = "database",
         .handler = [&](const std::string& e) { failed = e; }});
    // Nothing is delivered until the posted events are processed.
    EXPECT_FALSE(result);  // nothing before the receiver's loop runs
    settle();
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(done);
    EXPECT_EQ(failed, "disk full");
    // A failure is logged once, as "[error] <message>: <exception text>".
    EXPECT_EQ(log.occurrences("[error] Could not save: disk full"), 1) << log.text();

    // Without a handler a failure is still logged, never swallowed.
    testing::LogCapture ui("ui");
    // This job has no failure options, so its exception is logged under "ui".
    runInBackground(&receiver, pool, [] { throw std::runtime_error("gone"); }, [] {});
    settle();
    EXPECT_EQ(ui.occurrences("gone"), 1);
}

TEST_F(RunInBackgroundTest, AReceiverDestroyedWhileTheWorkRunsHearsNothing) {
    auto receiver = std::make_unique<QObject>();
    std::promise<void> gate;
    bool ran = false;
    bool heard = false;
    runInBackground(
        receiver.get(), pool,
        [wait = gate.get_future().share(), &ran] {
            wait.wait();
            ran = true;
        },
        [&] { heard = true; });
    // The receiver is destroyed while the job is still blocked on the gate.
    receiver.reset();
    gate.set_value();
    settle();
    EXPECT_TRUE(ran);
    // The work itself ran, but its reply to the destroyed receiver is never called.
    EXPECT_FALSE(heard);
}

}  // namespace
}  // namespace kelto::kit
