// Writes a PNG of one X window (by id) of the display in $DISPLAY: grab_window ID FILE.

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: grab_window WINDOW-ID FILE\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const auto window = static_cast<WId>(std::strtoul(argv[1], nullptr, 0));
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(window);
    return !shot.isNull() && shot.save(argv[2], "PNG") ? 0 : 1;
}
