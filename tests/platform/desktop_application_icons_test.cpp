/*
 * Tests how icons are found for desktop entries and read as images within fixed limits.
 * `DesktopApplicationIcons` maps an entry id or window class to its Icon= value, and `iconImage`
 * resolves an icon name or path through an `IconTheme`'s chain and folders to a sized image or to
 * nothing. The fixture builds a two-theme tree, a pixmaps folder and files that are too wide, too
 * large, compressed or broken. A table then checks the resulting size or absence for each. A last
 * test reads icons from several threads through one shared object.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <future>
#include <vector>

#include "platform/linux/desktop_application_icons.h"
#include "qt_application.h"
#include "support/child_program.h"

namespace kelto::platform {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// An ASSERT inside a void helper only returns from this function, so a failed save is reported
// while the caller carries on.
void writeImage(const fs::path& path, int width, int height) {
    fs::create_directories(path.parent_path());
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
}

// The padding goes inside an XML comment, so the drawing stays valid while the file grows by
// `padding` bytes; padding by the byte limit makes the file larger than that limit.
std::string drawing(std::size_t padding = 0) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\">"
           "<!--" +
           std::string(padding, 'x') +
           "-->"
           "<rect width=\"24\" height=\"24\" fill=\"blue\"/></svg>";
}

TEST(DesktopApplicationIconsTest, IconOfTheEntryByIdOrWindowClass) {
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    writeFile(folder / "org.example.Notes.desktop",
              "[Desktop Entry]\nType=Application\nName=Notes\nStartupWMClass=notes-app\n"
              "Icon=/opt/notes/notes.png\n");
    writeFile(folder / "plain.desktop", "[Desktop Entry]\nType=Application\nName=Plain\n");
    // A theme with no folders is enough here, because only icon names are asked for.
    const DesktopApplicationIcons icons(
        std::make_shared<const DesktopApplications>(std::vector<fs::path>{folder}),
        std::make_shared<const IconTheme>(IconTheme::Folders{}, "hicolor"));
    // Icon= is returned as written, here an absolute path, whether the entry is found by file id
    // or by window class.
    EXPECT_EQ(icons.iconName("org.example.Notes"), "/opt/notes/notes.png");
    EXPECT_EQ(icons.iconName("notes-app"), "/opt/notes/notes.png");
    // An entry without Icon= gives no name, and so does an empty lookup.
    EXPECT_EQ(icons.iconName("plain"), std::nullopt);
    EXPECT_EQ(icons.iconName("unknown"), std::nullopt);
    EXPECT_EQ(icons.iconName(""), std::nullopt);
}

// A theme that inherits hicolor, an unthemed pixmaps folder and files of every kind, fine and
// hostile.
class IconImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Images are written and read through Qt, so the application object is ensured first.
        kelto::testing::qtApplication();
        root_ = dir_.path().toStdString();
        const fs::path icons = root_ / "icons";
        // Mine lists itself among its parents; the expected chain shows that this adds neither a
        // loop nor a second entry.
        writeFile(icons / "Mine/index.theme",
                  "[Icon Theme]\nName=Mine\nInherits=Mine,hicolor\nDirectories=32x32/apps\n\n"
                  "[32x32/apps]\nSize=32\nType=Fixed\n");
        // hicolor offers 16- and 48-pixel sizes and a scalable folder for 1 to 256 pixels.
        writeFile(icons / "hicolor/index.theme",
                  "[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps,48x48/apps,scalable/apps\n\n"
                  "[16x16/apps]\nSize=16\nType=Threshold\n\n"
                  "[48x48/apps]\nSize=48\nType=Threshold\n\n"
                  "[scalable/apps]\nSize=128\nMinSize=1\nMaxSize=256\nType=Scalable\n");
        writeImage(icons / "hicolor/16x16/apps/sized.png", 16, 16);
        writeImage(icons / "hicolor/48x48/apps/sized.png", 48, 48);
        writeImage(icons / "Mine/32x32/apps/themed.png", 32, 32);
        writeImage(icons / "hicolor/48x48/apps/themed.png", 48, 48);
        writeFile(icons / "hicolor/scalable/apps/drawing.svg", drawing());
        // Below the pixel limit in area, above it in width.
        writeImage(icons / "hicolor/48x48/apps/wide.png", kMaximumIconPixels + 1, 1);
        writeFile(icons / "hicolor/scalable/apps/huge.svg", drawing(kMaximumIconFileBytes));
        writeFile(icons / "hicolor/scalable/apps/broken.svg", "not a drawing");
        writeImage(root_ / "pixmaps/legacy.png", 20, 20);
        writeImage(root_ / "big.png", 512, 512);
        writeFile(root_ / "huge.svg", drawing(kMaximumIconFileBytes));
        // Plain text under an .svgz name, which is still refused below, so the name alone rules it
        // out.
        writeFile(root_ / "packed.svgz", drawing());
        // Compressed whatever its name says.
        writeFile(root_ / "plain.svg", drawing());
        auto packed = kelto::testing::outputOf({"gzip", "-c", (root_ / "plain.svg").string()},
                                               kelto::testing::environmentWith({}));
        ASSERT_TRUE(packed);
        writeFile(root_ / "packed.svg", *packed);
        // The first search folder does not exist and is skipped. The second list holds unthemed
        // folders, searched by bare name.
        theme_.emplace(IconTheme::Folders{{root_ / "nowhere", icons}, {root_ / "pixmaps"}}, "Mine");
    }

    QTemporaryDir dir_;
    fs::path root_;
    std::optional<IconTheme> theme_;
};

TEST_F(IconImageTest, FollowsTheThemeChainAndKeepsEveryFileWithinTheLimits) {
    EXPECT_EQ(theme_->chain(), (std::vector<std::string>{"Mine", "hicolor"}));
    // Trace: "sized" at 44 has no exact size, so the 48-pixel file is scaled down. "themed" at 48
    // takes Mine's 32-pixel file over hicolor's exact 48 and is not scaled up, nor is the 20-pixel
    // pixmap at 32. Names that look like paths within a theme, a folder, a device, an empty name
    // and a size of zero all give nothing.
    struct Case {
        std::string icon;
        int pixels;
        std::optional<QSize> expected;
    } cases[] = {
        {"sized", 16, QSize(16, 16)},
        {"sized", 44, QSize(44, 44)},  // the 48-pixel file, scaled down
        {"sized.png", 16, QSize(16, 16)},
        {"sized.PNG", 16, QSize(16, 16)},
        {"themed", 48, QSize(32, 32)},  // the named theme before the one it inherits
        {"drawing", 64, QSize(64, 64)},
        {"drawing.svg", 20, QSize(20, 20)},
        {"legacy", 32, QSize(20, 20)},
        {(root_ / "big.png").string(), 32, QSize(32, 32)},
        {"wide", 48, std::nullopt},
        {"huge", 48, std::nullopt},
        {(root_ / "huge.svg").string(), 48, std::nullopt},
        {(root_ / "packed.svgz").string(), 48, std::nullopt},
        {(root_ / "packed.svg").string(), 48, std::nullopt},
        {(root_ / "plain.svg").string(), 48, QSize(48, 48)},
        {"broken", 48, std::nullopt},
        {"unknown", 48, std::nullopt},
        {"../icons/hicolor/16x16/apps/sized", 16, std::nullopt},
        {"16x16/apps/sized", 16, std::nullopt},
        {"..", 16, std::nullopt},
        {root_.string(), 16, std::nullopt},
        {"/dev/zero", 16, std::nullopt},
        {"", 16, std::nullopt},
        {"sized", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        auto image = iconImage(c.icon, c.pixels, *theme_);
        EXPECT_EQ(image ? std::optional<QSize>(image->size()) : std::nullopt, c.expected)
            << c.icon << " at " << c.pixels;
    }
}

TEST_F(IconImageTest, AppsIconsAreReadOnWorkerThreads) {
    const fs::path apps = root_ / "applications";
    writeFile(apps / "org.example.Draw.desktop",
              "[Desktop Entry]\nType=Application\nName=Draw\nIcon=drawing\n");
    writeFile(apps / "org.example.Huge.desktop",
              "[Desktop Entry]\nType=Application\nName=Huge\nIcon=huge\n");
    // Both readers share one copy of the theme and one set of entries through shared pointers to
    // const.
    const DesktopApplicationIcons icons(
        std::make_shared<const DesktopApplications>(std::vector<fs::path>{apps}),
        std::make_shared<const IconTheme>(*theme_));
    std::vector<std::future<std::pair<bool, bool>>> readers;
    for (int i = 0; i < 4; ++i) {
        // Each of four threads reads both icons through the same object; every thread must get the
        // drawing and be refused the oversized one.
        readers.push_back(std::async(std::launch::async, [&] {
            return std::pair{icons.image("org.example.Draw", 32).has_value(),
                             icons.image("org.example.Huge", 32).has_value()};
        }));
    }
    for (auto& reader : readers) EXPECT_EQ(reader.get(), std::pair(true, false));
}

}  // namespace
}  // namespace kelto::platform
