/*
 * Checks that work posted from another thread reaches a receiver through its event queue. The work
 * runs only after a repaint that was already pending. Every delivery to the same receiver shares
 * one runner child, and once the receiver is destroyed queued work is dropped and later posts
 * report failure.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <string>
#include <thread>
#include <vector>

#include "platform/queued_delivery.h"

namespace kelto::platform {
namespace {

// Records each paint in a shared log so that the test can check the order of paints and results.
class PaintLog : public QWidget {
public:
    explicit PaintLog(std::vector<std::string>& log) : log_(log) {}

protected:
    void paintEvent(QPaintEvent*) override { log_.push_back("paint"); }

private:
    std::vector<std::string>& log_;
};

TEST(QueuedDeliveryTest, AResultWaitsForTheRepaintAlreadyPending) {
    std::vector<std::string> log;
    PaintLog window(log);
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Flushes the first paint so that the log holds only what the test triggers.
    QCoreApplication::processEvents();
    log.clear();

    window.update();  // the repaint a new screen asks for
    const auto delivery = QueuedDelivery::to(&window);
    // The post comes from a separate thread after update(), so the expected order shows that
    // delivery waits behind the pending paint.
    std::thread([&] { delivery->post([&] { log.push_back("result"); }); }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() >= 2; }));
    EXPECT_EQ(log, (std::vector<std::string>{"paint", "result"}));
}

TEST(QueuedDeliveryTest, ManyDeliveriesToOneReceiverShareOneRunnerAndDieWithIt) {
    auto* receiver = new QObject;
    std::vector<std::shared_ptr<QueuedDelivery>> deliveries;
    for (int i = 0; i < 50; ++i) deliveries.push_back(QueuedDelivery::to(receiver));
    // Fifty deliveries add a single child object to the receiver.
    EXPECT_EQ(receiver->children().size(), 1);
    int ran = 0;
    EXPECT_TRUE(deliveries.front()->post([&] { ++ran; }));
    delete receiver;
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ran, 0);
    // The queued job never ran, and a post after the receiver is gone returns false.
    EXPECT_FALSE(deliveries.back()->post([&] { ++ran; }));
}

}  // namespace
}  // namespace kelto::platform
