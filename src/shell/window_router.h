#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>

namespace kelto {

// Opens the program's windows by id and brings an open one to the front instead of making a
// second. Each window's area registers the factory that builds it. A new window opens whole on
// the screen of the pointer (unless it placed itself at a stored frame) and closes with the
// desktop's Close keys. GUI thread.
class WindowRouter : public QObject {
    Q_OBJECT
public:
    static inline const QString main = QStringLiteral("main");
    static inline const QString settings = QStringLiteral("settings");
    static inline const QString onboarding = QStringLiteral("onboarding");

    using Factory = std::function<QWidget*()>;

    using QObject::QObject;

    // Replaces an earlier factory of the id; a window it made stays as it is.
    void registerWindow(const QString& id, Factory factory);
    bool isRegistered(const QString& id) const;

    // Shows the window of `id`, made by its factory when none is open, raised and activated.
    // Null for an id without a factory or a factory that made nothing.
    QWidget* open(const QString& id);
    // The window of `id` while it exists (shown or hidden), else null.
    QWidget* window(const QString& id) const;

    // Until release, opening the window of `id` is remembered (and gives null) instead of done;
    // release carries out a remembered opening. A window of `id` that is open closes, and one
    // on screen counts as an opening remembered.
    void hold(const QString& id);
    void release(const QString& id);
    // While the window of `id` is held, opening it shows the window `standIn` makes (once) in its
    // place, saying why it waits, at once when an opening is already remembered. Release closes
    // the stand-in; closed by the user, it takes back the remembered opening.
    void setStandIn(const QString& id, Factory standIn);
    // The stand-in of a held window while it exists, else null.
    QWidget* standIn(const QString& id) const;

    // The keys that close a window: the desktop's Close keys and Ctrl+W.
    static QList<QKeySequence> closeKeys();

signals:
    void opened(const QString& id, QWidget* window);

private:
    static void prepare(QWidget& window);
    static void bringForward(QWidget& window);

    struct Entry {
        Factory factory;
        QPointer<QWidget> window;
        bool held = false;
        bool openWhenReleased = false;
        Factory makeStandIn;
        QPointer<QWidget> standIn;
    };
    std::map<QString, Entry> entries_;
};

}  // namespace kelto
