#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

#include <map>
#include <memory>

class QDBusServiceWatcher;

namespace kelto::platform {

class FrontWindowState;

// The front window on KDE Plasma (KWin, Wayland or X11): a small KWin script, loaded through
// org.kde.kwin.Scripting, calls this object on the session bus with the active window's id,
// resource class, caption and pid whenever they change. Only calls from the connection that owns
// org.kde.KWin are taken; every other caller gets an access-denied error. When KWin restarts the
// script is loaded again. Lives on the GUI thread; never waits on the bus.
class KWinScriptWatch : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kelto.KWinReport")
public:
    static constexpr const char* kObjectPath = "/org/kelto/KWinReport";
    static constexpr const char* kPluginName = "kelto-front-window";

    KWinScriptWatch(std::shared_ptr<FrontWindowState> front, QDBusConnection bus,
                    QObject* parent = nullptr);
    ~KWinScriptWatch() override;

    // The script as loaded, reporting to the object at `service`.
    static QString script(const QString& service);

public slots:
    // From the script: the active window, or none (an empty id).
    Q_SCRIPTABLE void Activated(const QString& id, const QString& resourceClass,
                                const QString& caption, const QString& pid);

private:
    void kwinOwnerChanged(const QString& owner);
    void askOwner();
    void loadScript();

    std::shared_ptr<FrontWindowState> front_;
    QDBusConnection bus_;
    QDBusServiceWatcher* watcher_;
    QString kwinOwner_;
    // The script KWin was last given; removed once a new one replaces it.
    QString scriptFile_;
    std::map<QString, std::uint64_t> windowIDs_;
};

}  // namespace kelto::platform
