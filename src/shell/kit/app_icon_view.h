#pragma once

#include <QIcon>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QThreadPool;

namespace kelto::platform {
class ApplicationIcons;
}

namespace kelto::kit {

// Announces, on the GUI thread, each app icon whose read has ended with an image.
class AppIconLoader : public QObject {
    Q_OBJECT
signals:
    void loaded(const std::string& appID);
};

// Apps' icons by app id, read once per id and process off the GUI thread (a large or slow
// image never stalls it, nor the background pool): hits and misses are both kept, so each id reaches the desktop at most
// once. GUI thread.
namespace AppIcons {

// Where icons come from (chosen at start-up); replacing it empties the cache and drops the
// reads under way. Without one every app shows the placeholder.
void setSource(std::shared_ptr<const platform::ApplicationIcons> source);

// The app's icon once it has been read; none while it is read (the first ask starts the read,
// whose end `loader()` announces) and when the app has none.
std::optional<QIcon> icon(std::string_view appID);

// The app's icon, else the "app.dashed" symbol in the secondary colour of `palette`.
QIcon iconOrPlaceholder(std::string_view appID, const QPalette& palette);

AppIconLoader& loader();

// The one thread icons are read on, one after another: however large or slow an image, it
// never holds the threads that screens read their data on.
QThreadPool& reader();

}  // namespace AppIcons

// An app's icon in a square of `size` points, stretched to it; the placeholder symbol in the
// secondary colour until the icon is read and when the app has none. Not announced to accessibility: its row says which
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
