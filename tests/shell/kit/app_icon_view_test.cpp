#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include "platform/fake/fake_application_icons.h"
#include "shell/kit/app_icon_view.h"
#include "shell/kit/background_pool.h"

namespace kelto::kit {
namespace {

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
        source->images = {{"app.red", red}, {"app.null", QImage()}};
        AppIcons::setSource(source);
    }
    void TearDown() override {
        backgroundPool().waitForDone();
        QCoreApplication::processEvents();
        AppIcons::setSource(nullptr);
    }
    // Lets the reads under way end and deliver.
    static void settle() {
        backgroundPool().waitForDone();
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
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            EXPECT_EQ(AppIcons::icon(c.appID).has_value(), c.found) << c.appID;
        }
    }
    settle();
    for (const auto& c : cases) {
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
    AppIcons::setSource(source);
    EXPECT_FALSE(AppIcons::icon("app.red").has_value());
    AppIcons::setSource(std::make_shared<platform::FakeApplicationIcons>());
    settle();
    EXPECT_FALSE(AppIcons::icon("app.red").has_value());
}

TEST_F(AppIconsTest, TheViewShowsThePlaceholderUntilTheIconArrives) {
    AppIconView view("app.red");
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
