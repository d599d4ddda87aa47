#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "platform/fake/fake_application_icons.h"
#include "shell/kit/app_icon_view.h"

namespace kelto::kit {
namespace {

class AppIconsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::red);
        image.save(path("icon.png"));
        QFile text(path("notes.png"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not an image");
        text.close();
        // 50 MB that begin like a PNG: never read.
        QFile big(path("big.png"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        QFile small(path("icon.png"));
        ASSERT_TRUE(small.open(QIODevice::ReadOnly));
        big.write(small.readAll());
        ASSERT_TRUE(big.resize(50LL * 1024 * 1024));
        big.close();

        source->icons = {
            {"app.file", path("icon.png").toStdString()},
            {"app.big", path("big.png").toStdString()},
            {"app.garbage", path("notes.png").toStdString()},
            {"app.missing", path("gone.png").toStdString()},
            {"app.folder", dir.path().toStdString()},
            {"app.theme", "folder-symbolic"},
            {"app.theme-file-name", "folder-symbolic.svg"},
            {"app.relative", "../Adwaita/scalable/places/folder-symbolic"},
            {"app.unknown-theme-name", "no-such-icon-anywhere"},
        };
        AppIcons::setSource(source);
    }
    void TearDown() override { AppIcons::setSource(nullptr); }

    QString path(const char* name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    std::shared_ptr<platform::FakeApplicationIcons> source =
        std::make_shared<platform::FakeApplicationIcons>();
};

TEST_F(AppIconsTest, ResolvesSafelyAndAsksOncePerAppId) {
    struct Case {
        const char* appID;
        bool found;
    };
    const Case cases[] = {
        {"app.file", true},         {"app.big", false},           {"app.garbage", false},
        {"app.missing", false},     {"app.folder", false},        {"app.theme", true},
        {"app.theme-file-name", true}, {"app.relative", false},  {"app.unknown-theme-name", false},
        {"app.without-entry", false},  {"", false},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            EXPECT_EQ(AppIcons::icon(c.appID).has_value(), c.found) << c.appID;
        }
    }
    for (const auto& c : cases) {
        if (*c.appID) EXPECT_EQ(source->lookups[c.appID], 1) << c.appID;
    }
    EXPECT_EQ(source->lookups.count(""), 0u);

    // A new source (as at start-up) starts a new cache.
    auto other = std::make_shared<platform::FakeApplicationIcons>();
    AppIcons::setSource(other);
    EXPECT_FALSE(AppIcons::icon("app.file").has_value());
    EXPECT_EQ(other->lookups["app.file"], 1);
}

TEST_F(AppIconsTest, ViewShowsTheIconOrThePlaceholder) {
    AppIconView known("app.file");
    EXPECT_TRUE(known.showsAppIcon());
    EXPECT_EQ(known.size(), QSize(16, 16));
    AppIconView unknown("app.without-entry", 18);
    EXPECT_FALSE(unknown.showsAppIcon());
    EXPECT_EQ(unknown.size(), QSize(18, 18));
    // The placeholder is drawn, never blank.
    const QImage image = unknown.grab().toImage();
    bool inked = false;
    for (int y = 0; y < image.height() && !inked; ++y) {
        for (int x = 0; x < image.width() && !inked; ++x) {
            inked = image.pixelColor(x, y) != unknown.palette().color(QPalette::Window);
        }
    }
    EXPECT_TRUE(inked);
}

}  // namespace
}  // namespace kelto::kit
