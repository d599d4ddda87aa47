#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <memory>
#include <vector>

#include "shell/kit/turn_batches.h"

namespace kelto::kit {
namespace {

// One turn of the event loop: the batch's timer of the previous turn fires.
void oneTurn() { QCoreApplication::processEvents(); }

TEST(TurnBatchesTest, RunsAFewStepsATurnInOrderUntilClearedOrGone) {
    std::vector<int> ran;
    // A budget no turn reaches, however busy the machine.
    auto batches = std::make_unique<TurnBatches>(3, nullptr, std::chrono::hours(1));
    for (int i = 0; i < 7; ++i) batches->add([&ran, i] { ran.push_back(i); });
    EXPECT_TRUE(ran.empty()) << "nothing runs inside add()";

    oneTurn();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    oneTurn();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return batches->done(); }));
    EXPECT_EQ(ran.size(), 7u);

    // A new build replaces the old one's remaining steps.
    ran.clear();
    for (int i = 0; i < 5; ++i) batches->add([&ran, i] { ran.push_back(i); });
    oneTurn();
    batches->clear();
    batches->add([&ran] { ran.push_back(100); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return batches->done(); }));
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 100}));

    // Steps left when the owner goes never run.
    ran.clear();
    for (int i = 0; i < 5; ++i) batches->add([&ran, i] { ran.push_back(i); });
    oneTurn();
    batches.reset();
    for (int i = 0; i < 3; ++i) oneTurn();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

// Building a row costs several times more on a busy machine: a turn ends once its budget is
// spent, whatever its count allows.
TEST(TurnBatchesTest, EndsATurnOnceItsBudgetIsSpent) {
    std::vector<int> ran;
    TurnBatches batches(8, nullptr, std::chrono::milliseconds(1));
    for (int i = 0; i < 4; ++i) {
        batches.add([&ran, i] {
            // A step that takes longer than the whole budget.
            const auto began = std::chrono::steady_clock::now();
            while (std::chrono::steady_clock::now() - began < std::chrono::milliseconds(2)) {
            }
            ran.push_back(i);
        });
    }
    oneTurn();
    EXPECT_EQ(ran, (std::vector<int>{0})) << "one step a turn, at least";
    oneTurn();
    EXPECT_EQ(ran, (std::vector<int>{0, 1}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return batches.done(); }));
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace kelto::kit
