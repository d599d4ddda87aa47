/*
 * Checks that AppIcons reads application icons off the GUI thread and caches them per app ID, and
 * that AppIconView draws a placeholder until its icon arrives. A fake source maps IDs to images
 * and counts lookups. icon() answers from the cache or queues a read on AppIcons::reader(); the
 * result lands once events are processed, and AppIconLoader::loaded is sent for an icon found.
 * Replacing the source starts a new cache.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/fake/fake_application_icons.h"
#include "shell/kit/app_icon_view.h"
#include "shell/kit/background_pool.h"

namespace kelto::kit {
namespace {

// True when any pixel differs from the background; an empty image has no pixels and gives false.
bool inked(const QImage& image, const QColor& background) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != background) return true;
        }
    }
    return false;
}

class AppIconsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QImage red(64, 64, QImage::Format_ARGB32);
        red.fill(Qt::red);
        // The null image is an entry that yields nothing: the test expects no icon and no loaded
        // signal for it.
        source->images = {{"app.red", red}, {"app.null", QImage()}};
        AppIcons::setSource(source);
    }
    void TearDown() override {
        AppIcons::reader().waitForDone();
        QCoreApplication::processEvents();
        AppIcons::setSource(nullptr);
    }
    // Lets the reads under way end and deliver.
    static void settle() {
        AppIcons::reader().waitForDone();
        QCoreApplication::processEvents();
    }

    std::shared_ptr<platform::FakeApplicationIcons> source =
        std::make_shared<platform::FakeApplicationIcons>();
};

TEST_F(AppIconsTest, IconsAreReadOffTheGuiThreadOncePerAppId) {
    struct Case {
        const char* appID;
        bool found;
    };
    const Case cases[] = {
        {"app.red", true}, {"app.null", false}, {"app.without-entry", false}, {"", false}};
    QSignalSpy loaded(&AppIcons::loader(), &AppIconLoader::loaded);
    // Nothing is read on this thread: the first asks find nothing yet.
    for (const auto& c : cases) EXPECT_FALSE(AppIcons::icon(c.appID).has_value()) << c.appID;
    settle();
    // Two rounds after settling, with one lookup per ID counted below, show that the second round
    // is answered from the cache.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            EXPECT_EQ(AppIcons::icon(c.appID).has_value(), c.found) << c.appID;
        }
    }
    settle();
    for (const auto& c : cases) {
        // The empty ID is skipped because operator[] would insert it into imageLookups, and the
        // check below needs it absent.
        if (*c.appID) {
            EXPECT_EQ(source->imageLookups[c.appID], 1) << c.appID;
        }
    }
    EXPECT_EQ(source->imageLookups.count(""), 0u);
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(loaded.front().front().value<std::string>(), "app.red");

    // A new source (as at start-up) starts a new cache, and a read of the old one arriving
    // late is dropped.
    AppIcons::setSource(std::make_shared<platform::FakeApplicationIcons>());
    EXPECT_FALSE(AppIcons::icon("app.red").has_value());
    settle();
    EXPECT_FALSE(AppIcons::icon("app.red").has_value());
    // Switching back misses again, as the cache was reset, and queues a read. Replacing the source
    // before settling makes that read arrive late, so it is dropped.
    AppIcons::setSource(source);
    EXPECT_FALSE(AppIcons::icon("app.red").has_value());
    AppIcons::setSource(std::make_shared<platform::FakeApplicationIcons>());
    settle();
    EXPECT_FALSE(AppIcons::icon("app.red").has_value());
}

// Images that take until the test lets them go, as a huge drawing does.
class HeldIcons : public platform::ApplicationIcons {
public:
    std::optional<std::string> iconName(std::string_view) const override { return "held"; }
    // Counts the start and wakes waiters, then blocks until release. started_ is mutable because
    // image is const, and one mutex guards both flags.
    std::optional<QImage> image(std::string_view, int) const override {
        std::unique_lock lock(mutex_);
        ++started_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_; });
        return std::nullopt;
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    int started() const {
        std::lock_guard lock(mutex_);
        return started_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable int started_ = 0;
    bool released_ = false;
};

TEST_F(AppIconsTest, SlowIconsNeverHoldTheThreadsScreensReadOn) {
    auto held = std::make_shared<HeldIcons>();
    AppIcons::setSource(held);
    // Eight reads are queued, and the test expects only the first to have entered image while it
    // is held.
    for (int app = 0; app < 8; ++app) AppIcons::icon("app.slow." + std::to_string(app));
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->started() > 0; }, 10000));
    std::atomic<bool> ran{false};
    // This task can run only if the held read occupies none of backgroundPool's threads.
    backgroundPool().start([&] { ran = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.load(); }, 10000))
        << "a screen's read waited for the icons";
    EXPECT_EQ(held->started(), 1) << "icons are read one at a time";
    held->release();
    settle();
    backgroundPool().waitForDone();
    // The held source returns no image, so even the last queued read leaves no icon.
    EXPECT_FALSE(AppIcons::icon("app.slow.7").has_value());
}

TEST_F(AppIconsTest, TheViewShowsThePlaceholderUntilTheIconArrives) {
    AppIconView view("app.red");
    // The default size is 16 by 16. The grab is compared against the window colour, so the
    // placeholder must draw something.
    EXPECT_EQ(view.size(), QSize(16, 16));
    const QImage placeholder = view.grab().toImage();
    EXPECT_TRUE(inked(placeholder, view.palette().color(QPalette::Window)));
    EXPECT_FALSE(view.showsAppIcon());
    settle();
    EXPECT_TRUE(view.showsAppIcon());
    EXPECT_EQ(view.grab().toImage().pixelColor(8, 8), QColor(Qt::red));

    AppIconView unknown("app.without-entry", 18);
    settle();
    EXPECT_FALSE(unknown.showsAppIcon());
    EXPECT_EQ(unknown.size(), QSize(18, 18));
    EXPECT_TRUE(inked(unknown.grab().toImage(), unknown.palette().color(QPalette::Window)));
}

}  // namespace
}  // namespace kelto::kit
