#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <memory>
#include <vector>

#include "shell/kit/turn_batches.h"

namespace kelto::kit {
namespace {

// One turn of the event loop: the batch's timer of the previous turn fires.
void oneTurn() { QCoreApplication::processEvents(); }

TEST(TurnBatchesTest, RunsAFewStepsATurnInOrderUntilClearedOrGone) {
    std::vector<int> ran;
    auto batches = std::make_unique<TurnBatches>(3);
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

}  // namespace
}  // namespace kelto::kit
