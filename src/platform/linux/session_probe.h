#pragma once

#include <QObject>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/linux/session_backend.h"

class QSocketNotifier;

namespace kelto::platform {

// The well-known names on the session bus that tell which desktop runs.
inline constexpr std::array<const char*, 3> kDesktopBusNames = {
    "org.kde.KWin", "org.gnome.Mutter.IdleMonitor", "org.gnome.Shell"};

using WaylandGlobals = std::set<std::string, std::less<>>;

// The interfaces the compositor on WAYLAND_DISPLAY advertises; none when no compositor answers
// within `patience`.
std::optional<WaylandGlobals> advertisedWaylandGlobals(std::chrono::milliseconds patience);

class GlobalsQuestion;

// The same interfaces for a compositor that did not answer within the start's patience, read
// as its answer comes through a socket notifier on the thread the object lives on, never
// waiting. `answered` is called once; never when the compositor goes away first.
class LateWaylandGlobals : public QObject {
    Q_OBJECT
public:
    explicit LateWaylandGlobals(std::function<void(WaylandGlobals)> answered,
                                QObject* parent = nullptr);
    ~LateWaylandGlobals() override;

private:
    void readEvents();

    std::function<void(WaylandGlobals)> answered_;
    std::unique_ptr<GlobalsQuestion> question_;
    QSocketNotifier* notifier_ = nullptr;
};

// The session as it is now: its environment, the compositor's globals and the desktop's names
// on the session bus. Needs a Qt application for the bus; waits at most about `patience` for
// the compositor.
SessionFacts readSessionFacts(std::chrono::milliseconds patience = std::chrono::seconds(2));

}  // namespace kelto::platform
