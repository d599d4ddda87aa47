/*
 * Checks that `DesktopApplicationCatalogue`, built over the desktop entries of one temporary
 * folder, finds an application by its file id or its StartupWMClass and lists only the entries
 * that have a name.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

#include "platform/linux/desktop_application_catalogue.h"

namespace kelto::platform {
namespace {

namespace fs = std::filesystem;

TEST(DesktopApplicationCatalogueTest, NamesTheEntryByIdOrWindowClassAndListsNamedOnes) {
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    const auto write = [&](const char* file, const char* text) {
        std::ofstream(folder / file) << text;
    };
    write("org.example.Notes.desktop",
          "[Desktop Entry]\nType=Application\nName=Notes & <b>More</b>\nStartupWMClass=notes-app\n");
    write("nameless.desktop", "[Desktop Entry]\nType=Application\nExec=nameless\n");
    const DesktopApplicationCatalogue catalogue(
        std::make_shared<const DesktopApplications>(std::vector<fs::path>{folder}));

    // The name is kept exactly as written, ampersand and markup included.
    const InstalledApplication notes{"org.example.Notes", "Notes & <b>More</b>"};
    EXPECT_EQ(catalogue.application("org.example.Notes"), notes);
    EXPECT_EQ(catalogue.application("notes-app"), notes);
    // An entry without Name= is neither found nor listed.
    EXPECT_EQ(catalogue.application("nameless"), std::nullopt);
    EXPECT_EQ(catalogue.application("org.example.Missing"), std::nullopt);
    EXPECT_EQ(catalogue.applications(), std::vector<InstalledApplication>{notes});
}

}  // namespace
}  // namespace kelto::platform
