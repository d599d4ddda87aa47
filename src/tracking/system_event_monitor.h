#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <optional>
#include <vector>

namespace kelto {

namespace platform {
class SystemEventSource;
class Workspace;
}  // namespace platform

// A system condition under which nothing may be recorded.
enum class SuspendReason { systemSleep, displaySleep, screenLocked, sessionInactive };

// Turns the desktop's and the system's notifications into the few events tracking reacts to.
// Lives on the GUI thread; the handler is always called there.
class SystemEventMonitor : public QObject {
    Q_OBJECT
public:
    struct Event {
        enum class Kind { suspend, resume, appActivated, willTerminate };
        Kind kind;
        // Present exactly for `suspend` and `resume`.
        std::optional<SuspendReason> reason;

        static Event suspend(SuspendReason r) { return {Kind::suspend, r}; }
        static Event resume(SuspendReason r) { return {Kind::resume, r}; }
        static Event appActivated() { return {Kind::appActivated, std::nullopt}; }
        static Event willTerminate() { return {Kind::willTerminate, std::nullopt}; }

        bool operator==(const Event&) const = default;
    };
    using Handler = std::function<void(const Event&)>;

    SystemEventMonitor(platform::Workspace& workspace, platform::SystemEventSource& system,
                       QObject* parent = nullptr);

    // Registers every observer, replacing earlier registrations.
    void start(Handler handler);
    // Removes every observer; nothing happens when none is registered.
    void stop();

private:
    template <class Source, class Signal>
    void observe(Source* source, Signal signal, Event event, const Handler& handler);

    platform::Workspace& workspace_;
    platform::SystemEventSource& system_;
    std::vector<QMetaObject::Connection> observations_;
};

}  // namespace kelto
