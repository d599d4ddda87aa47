/*
 * Checks guiExecutor, which hands database observation results to the thread of a QObject context.
 * Values arrive on the GUI thread in order and stop once the context is destroyed. When many
 * threads post while the context dies, nothing runs after the delete.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

#include "db/pool.h"
#include "db/query.h"
#include "shell/kit/gui_executor.h"

namespace kelto::kit {
namespace {

TEST(GuiExecutorTest, DeliversOnTheContextsThreadUntilTheContextIsGone) {
    auto pool = db::Pool::inMemory();
    pool->write([](db::Connection& db) { db.exec("CREATE TABLE a (x)"); });
    auto context = std::make_unique<QObject>();
    std::vector<std::int64_t> values;
    bool onGuiThread = true;
    auto observation = pool->observe(
        [](db::Connection& db) {
            return *db::fetchOne<std::int64_t>(db, "SELECT COUNT(*) FROM a");
        },
        guiExecutor(context.get()),
        [&](const std::int64_t& v) {
            onGuiThread =
                onGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            values.push_back(v);
        });
    // The observation delivers its first value, the empty table's count of 0, once it starts. The
    // insert then triggers a second fetch.
    ASSERT_TRUE(QTest::qWaitFor([&] { return values.size() == 1; }));
    pool->write([](db::Connection& db) { db.exec("INSERT INTO a VALUES (1)"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return values.size() == 2; }));
    EXPECT_TRUE(onGuiThread);

    // The observation outlives its context: later values are not delivered.
    context.reset();
    pool->write([](db::Connection& db) { db.exec("INSERT INTO a VALUES (2)"); });
    // Observations fetch in turn: once a newer one has delivered, the old one has fetched.
    QObject alive;
    bool barrier = false;
    // A second observation on a live context serves as a barrier. Because the pool fetches
    // observations in turn, once this one delivers, the orphaned one has already fetched and tried
    // to post.
    auto after = pool->observe([](db::Connection&) { return 0; }, guiExecutor(&alive),
                               [&](const int&) { barrier = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return barrier; }));
    // Flushes anything still posted, so that a delivery slipping past the dead context would show
    // up in values.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(values, (std::vector<std::int64_t>{0, 1}));
}

TEST(GuiExecutorTest, PostingFromManyThreadsWhileTheContextDiesIsSafe) {
    for (int round = 0; round < 5; ++round) {
        auto* context = new QObject;
        db::Executor executor = guiExecutor(context);
        std::atomic<int> ran{0};
        std::atomic<bool> stop{false};
        std::vector<std::thread> posters;
        for (int i = 0; i < 4; ++i) {
            posters.emplace_back([&] {
                while (!stop) executor([&] { ++ran; });
            });
        }
        QThread::usleep(200);
        delete context;
        // Calls not yet run when the context dies, and calls posted afterwards, must never run.
        // The count read right after the delete must therefore survive joining and flushing.
        const int before = ran;
        stop = true;
        for (auto& t : posters) t.join();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(ran, before);
    }
}

}  // namespace
}  // namespace kelto::kit
