#pragma once

#include <QElapsedTimer>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>

namespace kelto {

class AppState;
class ProgramActions;

// The program's place in the tray: the status symbol, the title as tooltip, the popover on a
// left click (under the icon, or at the cursor when the tray does not say where the icon is)
// and the program's actions as a menu on a right click. GUI thread.
class Tray : public QObject {
    Q_OBJECT
public:
    struct Actions {
        // Builds the popover's content; it becomes a frameless popup owned by the tray.
        std::function<QWidget*()> makePopover;
    };

    Tray(AppState& state, ProgramActions& programActions, Actions actions,
         QObject* parent = nullptr);
    ~Tray() override;

    void show();
    QSystemTrayIcon& icon() { return icon_; }
    // The popover while it exists (shown or not).
    QWidget* popover() const { return popover_; }
    void togglePopover();

    // "Kelto", or "Kelto, <title>".
    static QString toolTip(const std::optional<QString>& title);
    // The text the icon carries for a tooltip: plain, unless a tray could take it for markup.
    static QString trayToolTip(const QString& text);

private:
    void render();
    void showPopover();
    // Puts the popover at the icon it was opened from.
    void place();

    AppState& state_;
    Actions actions_;
    QSystemTrayIcon icon_;
    QMenu menu_;
    QPointer<QWidget> popover_;
    // Where the popover was opened: the icon (empty where the tray does not say), the cursor
    // and the screen's free area.
    struct {
        QRect icon;
        QPoint cursor;
        QRect screen;
    } anchor_;
    // Since the popover last closed: a click on the icon closes an open popover first, and
    // must not open it again at once.
    QElapsedTimer sinceClosed_;
};

}  // namespace kelto
