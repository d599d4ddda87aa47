/*
 * Resolves an application id to its desktop entry's Icon= value and turns that value into a
 * decoded image at a requested pixel size. iconName looks the id up first as a desktop-file id,
 * then as a window class. image passes the resulting name to iconImage, which reads an absolute
 * path directly or asks the theme for a file. Every file goes through readImage, which checks the
 * file's type, byte size and dimensions before decoding and has the reader scale down while
 * decoding.
 */
#include "platform/linux/desktop_application_icons.h"

#include <QImageReader>

#include <cctype>
#include <system_error>

namespace kelto::platform {
namespace {

namespace fs = std::filesystem;

// The checks run cheapest first: file type and byte size from the file system, then the format and
// header size the reader reports without decoding, and only then the decode itself.
std::optional<QImage> readImage(const fs::path& file, int pixels) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    const auto bytes = fs::file_size(file, ec);
    if (ec || bytes > kMaximumIconFileBytes) return std::nullopt;
    QImageReader reader(QString::fromStdString(file.string()));
    if (!reader.canRead()) return std::nullopt;
    // A compressed drawing can unpack to any size.
    const QByteArray format = reader.format();
    if (format == "svgz" || QString::fromStdString(file.extension().string())
                                    .compare(QLatin1String(".svgz"), Qt::CaseInsensitive) == 0) {
        return std::nullopt;
    }
    // An SVG has no fixed pixel size, so the dimension limit applies only to raster formats. An
    // SVG is instead rendered straight at the requested size.
    const bool scalable = format == "svg";
    const QSize size = reader.size();
    if (!scalable && (!size.isValid() || size.width() > kMaximumIconPixels ||
                      size.height() > kMaximumIconPixels)) {
        return std::nullopt;
    }
    const QSize wanted(pixels, pixels);
    // An SVG that declares a usable size keeps its aspect ratio inside the square, so 200x100
    // asked at 48 renders 48x24. One without a size is rendered as the full square.
    if (scalable) {
        reader.setScaledSize(
            size.isValid() && !size.isEmpty() ? size.scaled(wanted, Qt::KeepAspectRatio) : wanted);
    } else if (size.width() > pixels || size.height() > pixels) {
        // Raster images are only scaled down: a 512x256 PNG asked at 64 decodes to 64x32, while a
        // 32x32 one stays 32x32.
        reader.setScaledSize(size.scaled(wanted, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

}  // namespace

std::optional<QImage> iconImage(std::string_view iconName, int pixels, const IconTheme& theme) {
    // Rejecting sizes outside 1..kMaximumIconPixels here means readImage is never asked for a zero
    // or oversized scaled size.
    if (iconName.empty() || pixels < 1 || pixels > kMaximumIconPixels) return std::nullopt;
    if (iconName.front() == '/') return readImage(fs::path(iconName), pixels);
    std::string name(iconName);
    // Only a four-character suffix is compared, case-insensitively, and only when something
    // precedes it. So "Firefox.PNG" becomes "Firefox", while ".png" alone stays as written.
    if (name.size() > 4) {
        std::string extension = name.substr(name.size() - 4);
        for (char& c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension == ".png" || extension == ".svg" || extension == ".xpm")
            name.resize(name.size() - 4);
    }
    // A relative path would step outside the icon folders; the theme takes plain names only.
    auto file = theme.find(name, pixels);
    // With no theme match there is no image; the name is not retried with its extension restored.
    if (!file) return std::nullopt;
    return readImage(*file, pixels);
}

DesktopApplicationIcons::DesktopApplicationIcons(
    std::shared_ptr<const DesktopApplications> applications, std::shared_ptr<const IconTheme> theme)
    : applications_(std::move(applications)), theme_(std::move(theme)) {}

std::optional<std::string> DesktopApplicationIcons::iconName(std::string_view appID) const {
    if (appID.empty()) return std::nullopt;
    // An exact desktop-file id wins; the window-class lookup is the fallback for ids recorded from
    // windows.
    const DesktopEntry* entry = applications_->byID(appID);
    if (!entry) entry = applications_->forWindowClass(appID);
    if (!entry) return std::nullopt;
    return entry->icon;
}

std::optional<QImage> DesktopApplicationIcons::image(std::string_view appID, int pixels) const {
    auto name = iconName(appID);
    if (!name) return std::nullopt;
    return iconImage(*name, pixels, *theme_);
}

}  // namespace kelto::platform
