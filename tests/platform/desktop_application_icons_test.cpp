#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

#include "platform/linux/desktop_application_icons.h"

namespace kelto::platform {
namespace {

TEST(DesktopApplicationIconsTest, IconOfTheEntryByIdOrWindowClass) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    std::ofstream(folder / "org.example.Notes.desktop")
        << "[Desktop Entry]\nType=Application\nName=Notes\nStartupWMClass=notes-app\n"
           "Icon=/opt/notes/notes.png\n";
    std::ofstream(folder / "plain.desktop") << "[Desktop Entry]\nType=Application\nName=Plain\n";
    const DesktopApplicationIcons icons(std::make_shared<const DesktopApplications>(
        std::vector<std::filesystem::path>{folder}));
    EXPECT_EQ(icons.iconName("org.example.Notes"), "/opt/notes/notes.png");
    EXPECT_EQ(icons.iconName("notes-app"), "/opt/notes/notes.png");
    EXPECT_EQ(icons.iconName("plain"), std::nullopt);
    EXPECT_EQ(icons.iconName("unknown"), std::nullopt);
    EXPECT_EQ(icons.iconName(""), std::nullopt);
}

}  // namespace
}  // namespace kelto::platform
