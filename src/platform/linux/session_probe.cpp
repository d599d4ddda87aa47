#include "platform/linux/session_probe.h"

#include <poll.h>
#include <wayland-client.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>

namespace kelto::platform {
namespace {

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !value[0]) return std::nullopt;
    return std::string(value);
}

}  // namespace

// The compositor asked for its globals and for the end of their list, on a connection of the
// question's own.
class GlobalsQuestion {
public:
    explicit GlobalsQuestion(wl_display* display)
        : display_(display),
          registry_(wl_display_get_registry(display)),
          sync_(wl_display_sync(display)) {
        wl_registry_add_listener(registry_, &kRegistryListener, this);
        wl_callback_add_listener(sync_, &kSyncListener, this);
    }
    ~GlobalsQuestion() {
        if (!done_) wl_callback_destroy(sync_);
        wl_registry_destroy(registry_);
        wl_display_disconnect(display_);
    }
    GlobalsQuestion(const GlobalsQuestion&) = delete;
    GlobalsQuestion& operator=(const GlobalsQuestion&) = delete;

    wl_display* display() const { return display_; }
    bool done() const { return done_; }
    const WaylandGlobals& globals() const { return globals_; }

private:
    static void onGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
        static_cast<GlobalsQuestion*>(data)->globals_.insert(interface);
    }
    static void onGlobalRemove(void*, wl_registry*, uint32_t) {}
    static void onSyncDone(void* data, wl_callback* callback, uint32_t) {
        wl_callback_destroy(callback);
        static_cast<GlobalsQuestion*>(data)->done_ = true;
    }
    static constexpr wl_registry_listener kRegistryListener = {onGlobal, onGlobalRemove};
    static constexpr wl_callback_listener kSyncListener = {onSyncDone};

    wl_display* display_;
    wl_registry* registry_;
    wl_callback* sync_;
    WaylandGlobals globals_;
    bool done_ = false;
};

std::optional<WaylandGlobals> advertisedWaylandGlobals(std::chrono::milliseconds patience) {
    if (!environment("WAYLAND_DISPLAY")) return std::nullopt;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return std::nullopt;
    GlobalsQuestion question(display);
    // A round trip with a limit: a compositor that does not answer must not hold up the start.
    const auto end = std::chrono::steady_clock::now() + patience;
    bool failed = false;
    while (!question.done() && !failed) {
        while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
        wl_display_flush(display);
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd poller{wl_display_get_fd(display), POLLIN, 0};
        if (left.count() <= 0 || poll(&poller, 1, static_cast<int>(left.count())) != 1) {
            wl_display_cancel_read(display);
            failed = true;
            break;
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) {
            failed = true;
        }
    }
    if (!question.done()) return std::nullopt;
    return question.globals();
}

LateWaylandGlobals::LateWaylandGlobals(std::function<void(WaylandGlobals)> answered,
                                       QObject* parent)
    : QObject(parent), answered_(std::move(answered)) {
    if (!environment("WAYLAND_DISPLAY")) return;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return;
    question_ = std::make_unique<GlobalsQuestion>(display);
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        question_.reset();
        return;
    }
    notifier_ = new QSocketNotifier(wl_display_get_fd(display), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &LateWaylandGlobals::readEvents);
}

LateWaylandGlobals::~LateWaylandGlobals() = default;

void LateWaylandGlobals::readEvents() {
    if (!question_) return;
    wl_display* display = question_->display();
    // The socket is readable, so reading takes what is there without waiting.
    const bool failed =
        (wl_display_prepare_read(display) == 0 && wl_display_read_events(display) < 0) ||
        wl_display_dispatch_pending(display) < 0;
    if (!failed && !question_->done()) return;
    // Activated from the notifier: it goes once the signal is over.
    notifier_->setEnabled(false);
    notifier_->deleteLater();
    notifier_ = nullptr;
    auto question = std::move(question_);
    if (!failed) answered_(question->globals());
}

SessionFacts readSessionFacts(std::chrono::milliseconds patience) {
    SessionFacts facts;
    facts.sessionType = environment("XDG_SESSION_TYPE");
    facts.xDisplay = environment("DISPLAY").has_value();
    if (auto globals = advertisedWaylandGlobals(patience)) {
        facts.waylandReachable = true;
        facts.globals = std::move(*globals);
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface()) {
        for (const char* name : kDesktopBusNames) {
            if (bus.interface()->isServiceRegistered(QString::fromLatin1(name)).value()) {
                facts.busNames.insert(name);
            }
        }
    }
    return facts;
}

}  // namespace kelto::platform
