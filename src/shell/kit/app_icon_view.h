#pragma once

#include <QIcon>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kelto::platform {
class ApplicationIcons;
}

namespace kelto::kit {

// Apps' icons by app id, looked up once per id and process: hits and misses are both kept, so
// each id reaches the desktop files at most once. An icon is the desktop entry's Icon=: a
// theme icon, or an image file at an absolute path when it is a small, readable image. GUI
// thread.
namespace AppIcons {

// Where icon names come from (chosen at start-up); replacing it empties the cache. Without
// one every app shows the placeholder.
void setSource(std::shared_ptr<const platform::ApplicationIcons> source);

// The app's icon, or none when its desktop entry names no usable icon.
std::optional<QIcon> icon(std::string_view appID);

// The app's icon, else the "app.dashed" symbol in the secondary colour of `palette`.
QIcon iconOrPlaceholder(std::string_view appID, const QPalette& palette);

// The icon an Icon= value names; none for an empty or relative path, a missing, unreadable
// or oversized file, or a name the icon theme does not know.
std::optional<QIcon> resolve(std::string_view iconName);

}  // namespace AppIcons

// An app's icon in a square of `size` points, stretched to it; the placeholder symbol in the
// secondary colour when the app has none. Not announced to accessibility: its row says which
// app it is.
class AppIconView : public QWidget {
    Q_OBJECT
public:
    explicit AppIconView(std::string appID, double size = 16, QWidget* parent = nullptr);

    void setAppID(std::string appID);
    const std::string& appID() const { return appID_; }
    // True when the app's own icon is shown, false for the placeholder.
    bool showsAppIcon() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string appID_;
    double size_;
};

}  // namespace kelto::kit
