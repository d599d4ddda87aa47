/*
 * Tracks which accessibility frame is in front and publishes it into the shared FrontWindowState.
 * The constructor watches the session bus for the owner of the accessibility bus and calls
 * findBus. findBus gets the bus address from the environment or from an asynchronous GetAddress
 * call, then hands it to connectTo. connectTo opens a named connection of its own, subscribes to
 * window activate/deactivate and name-change signals, asks the registry to emit them, and scans
 * the existing frames for one already active. Each candidate frame goes through confirm, which
 * gathers state, name and pid before publish writes a FrontWindow. The generation counter shared
 * by all these callbacks turns any answer from an earlier bus or activation into a no-op.
 */
#include "platform/linux/gnome_front_window.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <cstdlib>
#include <functional>
#include <vector>

#include "core/log.h"
#include "platform/linux/front_window.h"
#include "platform/linux/process_application.h"
#include "platform/linux/process_facts.h"
#include "platform/linux/property_text.h"

namespace kelto::platform {
namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kWindowEvents = QStringLiteral("org.a11y.atspi.Event.Window");
const QString kObjectEvents = QStringLiteral("org.a11y.atspi.Event.Object");
const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
// The "active" bit of the accessibility state set.
constexpr quint32 kActiveState = 1u << 1;
// Windows remembered by id at most; beyond, the list starts afresh.
constexpr std::size_t kMaxWindowIDs = 4096;

// Decodes the reply's first argument as an array of (bus name, object path) structures, the shape
// GetChildren returns. An error reply or a reply with no arguments gives an empty list, so callers
// iterate over nothing.
std::vector<std::pair<QString, QString>> references(const QDBusMessage& reply) {
    std::vector<std::pair<QString, QString>> out;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return out;
    const auto argument = reply.arguments().at(0).value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString service;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> service >> path;
        argument.endStructure();
        out.emplace_back(service, path.path());
    }
    argument.endArray();
    return out;
}

}  // namespace

GnomeFrontWindow::GnomeFrontWindow(std::shared_ptr<FrontWindowState> front,
                                   QDBusConnection sessionBus, QObject* parent)
    : QObject(parent),
      front_(std::move(front)),
      sessionBus_(std::move(sessionBus)),
      busWatcher_(new QDBusServiceWatcher(QStringLiteral("org.a11y.Bus"), sessionBus_,
                                          QDBusServiceWatcher::WatchForOwnerChange, this)) {
    // On any owner change the current connection and front window are dropped first. A new owner
    // starts a fresh lookup; an empty owner means the bus is gone, and the object stays
    // disconnected until the bus returns.
    connect(busWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                disconnect();
                if (!owner.isEmpty()) findBus();
            });
    findBus();
}

// disconnect also clears the shared state, so a destroyed tracker leaves no front window behind.
GnomeFrontWindow::~GnomeFrontWindow() { disconnect(); }

void GnomeFrontWindow::findBus() {
    // A non-empty address in the environment is used directly, and the session bus is never asked.
    if (const char* address = std::getenv("AT_SPI_BUS_ADDRESS"); address && address[0]) {
        return connectTo(QString::fromLocal8Bit(address));
    }
    auto message = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    auto* call = new QDBusPendingCallWatcher(sessionBus_.asyncCall(message, kReadTimeout), this);
    // The captured generation makes the reply a no-op if the bus changed or a connection was
    // opened while GetAddress was pending.
    const auto generation = generation_;
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, generation](QDBusPendingCallWatcher* w) {
                QDBusPendingReply<QString> reply = *w;
                w->deleteLater();
                if (generation != generation_ || connected_) return;
                if (!reply.isValid()) {
                    log("tracking")->warn(
                        "No accessibility bus: on GNOME nothing names the front window");
                    return;
                }
                connectTo(reply.value());
            });
}

void GnomeFrontWindow::connectTo(const QString& address) {
    // Raising the generation here makes callbacks of any earlier connection stale. It also keeps
    // connection names distinct: generation 3 gives "kelto-front-window-3".
    ++generation_;
    connectionName_ = QStringLiteral("kelto-front-window-%1").arg(generation_);
    QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName_);
    // On failure connected_ stays false, but the generation has already moved on, so older
    // callbacks stay ignored.
    if (!bus.isConnected()) {
        log("tracking")->warn("Could not connect to the accessibility bus");
        return;
    }
    connected_ = true;
    // Signals are matched for any sender and path, so events from every application arrive. The
    // slots then compare sender and path with frontFrame_.
    bus.connect({}, {}, kWindowEvents, QStringLiteral("Activate"), this,
                SLOT(windowActivated(QDBusMessage)));
    bus.connect({}, {}, kWindowEvents, QStringLiteral("Deactivate"), this,
                SLOT(windowDeactivated(QDBusMessage)));
    bus.connect({}, {}, kObjectEvents, QStringLiteral("PropertyChange"), this,
                SLOT(nameChanged(QDBusMessage)));
    // Applications send only the events someone asked the registry for.
    for (const char* event :
         {"window:activate", "window:deactivate", "object:property-change:accessible-name"}) {
        auto call = QDBusMessage::createMethodCall(kRegistry,
                                                   QStringLiteral("/org/a11y/atspi/registry"),
                                                   kRegistry, QStringLiteral("RegisterEvent"));
        // The replies are not awaited. A failed registration only means those events never arrive.
        bus.asyncCall(call << QString::fromLatin1(event));
    }
    // The window in front before the program started announces nothing: look for it.
    auto roots = QDBusMessage::createMethodCall(kRegistry,
                                                QStringLiteral("/org/a11y/atspi/accessible/root"),
                                                kAccessible, QStringLiteral("GetChildren"));
    // The startup scan has three asynchronous levels. The root's children are applications, each
    // application's children are frames, and the first frame whose state carries the active bit
    // becomes the front frame.
    auto* call = new QDBusPendingCallWatcher(bus.asyncCall(roots, kReadTimeout), this);
    const auto generation = generation_;
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, generation, bus](QDBusPendingCallWatcher* w) mutable {
                w->deleteLater();
                if (generation != generation_) return;
                for (const auto& application : references(w->reply())) {
                    auto children = QDBusMessage::createMethodCall(
                        application.first, application.second, kAccessible,
                        QStringLiteral("GetChildren"));
                    auto* frames = new QDBusPendingCallWatcher(bus.asyncCall(children, kReadTimeout), this);
                    connect(frames, &QDBusPendingCallWatcher::finished, this,
                            [this, generation, bus](QDBusPendingCallWatcher* f) mutable {
                                f->deleteLater();
                                // Once an activation event or an earlier answer has set
                                // frontFrame_, this application's frames are not queried.
                                if (generation != generation_ || frontFrame_) return;
                                for (const auto& frame : references(f->reply())) {
                                    if (frontFrame_) return;
                                    auto state = QDBusMessage::createMethodCall(
                                        frame.first, frame.second, kAccessible,
                                        QStringLiteral("GetState"));
                                    auto* s = new QDBusPendingCallWatcher(
                                        bus.asyncCall(state, kReadTimeout), this);
                                    connect(s, &QDBusPendingCallWatcher::finished, this,
                                            [this, generation, frame](QDBusPendingCallWatcher* r) {
                                                r->deleteLater();
                                                QDBusPendingReply<QList<quint32>> reply = *r;
                                                // The first word of the state set holds the active
                                                // bit. A missing, empty or inactive answer leaves
                                                // the scan to other frames.
                                                if (generation != generation_ || frontFrame_ ||
                                                    !reply.isValid() || reply.value().isEmpty() ||
                                                    !(reply.value().at(0) & kActiveState)) {
                                                    return;
                                                }
                                                // Only the first active frame is taken. Later
                                                // answers find frontFrame_ set and stop.
                                                frontFrame_ = frame;
                                                confirm(frame);
                                            });
                                }
                            });
                }
            });
}

void GnomeFrontWindow::disconnect() {
    ++generation_;
    frontFrame_.reset();
    if (connected_) QDBusConnection::disconnectFromBus(connectionName_);
    connected_ = false;
    front_->set(std::nullopt);
}

void GnomeFrontWindow::windowActivated(const QDBusMessage& message) {
    // The sender's bus name and the object path identify the frame that was activated.
    Frame frame{message.service(), message.path()};
    // Raising the generation discards pending confirms for the previous frame and any unfinished
    // startup scan, so a late answer cannot override this activation.
    ++generation_;
    frontFrame_ = frame;
    confirm(frame);
}

void GnomeFrontWindow::windowDeactivated(const QDBusMessage& message) {
    // A deactivation of any frame other than the current front one is ignored. This way a
    // deactivate that arrives after the next activate cannot clear the newer window.
    if (frontFrame_ != Frame{message.service(), message.path()}) return;
    ++generation_;
    frontFrame_.reset();
    front_->set(std::nullopt);
}

void GnomeFrontWindow::nameChanged(const QDBusMessage& message) {
    // Only a change of accessible-name on the front frame re-reads it. The generation is not
    // raised, so a confirm already in flight for the same frame still completes.
    if (frontFrame_ != Frame{message.service(), message.path()}) return;
    const auto arguments = message.arguments();
    if (arguments.isEmpty() || arguments.at(0).toString() != QStringLiteral("accessible-name")) {
        return;
    }
    confirm(*frontFrame_);
}

void GnomeFrontWindow::confirm(const Frame& frame) {
    // Looks the connection up by the name connectTo gave it, so all three queries go to the
    // accessibility bus. Its own bus daemon answers the pid query for a name on that bus.
    QDBusConnection bus(connectionName_);
    struct Answers {
        // left counts the three outstanding replies. Whichever reply arrives last decides, in any
        // order.
        int left = 3;
        bool active = false;
        QString title;
        std::int32_t pid = 0;
    };
    auto answers = std::make_shared<Answers>();
    const auto generation = generation_;
    // ask captures bus by reference but uses it only before returning. The callback holds the
    // shared answers, which keeps the results alive until the third reply.
    auto ask = [&](QDBusMessage message, std::function<void(const QDBusMessage&)> take) {
        auto* call = new QDBusPendingCallWatcher(bus.asyncCall(message, kReadTimeout), this);
        connect(call, &QDBusPendingCallWatcher::finished, this,
                [this, frame, generation, answers, take](QDBusPendingCallWatcher* w) {
                    w->deleteLater();
                    if (generation != generation_) return;
                    // An error reply or timeout leaves that field at its default (inactive, empty
                    // title, pid 0) but still counts toward the three.
                    if (w->reply().type() == QDBusMessage::ReplyMessage) take(w->reply());
                    if (--answers->left > 0) return;
                    // Not confirmed, or an application that did not answer in time: no front
                    // window rather than a wrong one.
                    if (!answers->active || answers->pid <= 0) return front_->set(std::nullopt);
                    publish(frame, answers->title, answers->pid);
                });
    };
    ask(QDBusMessage::createMethodCall(frame.first, frame.second, kAccessible,
                                       QStringLiteral("GetState")),
        [answers](const QDBusMessage& reply) {
            const auto words = qdbus_cast<QList<quint32>>(reply.arguments().value(0));
            // Active only if the first state word has the active bit set. For example, a first
            // word of 0x2 passes, and 0x1 does not.
            answers->active = !words.isEmpty() && (words.at(0) & kActiveState);
        });
    auto name = QDBusMessage::createMethodCall(frame.first, frame.second,
                                               QStringLiteral("org.freedesktop.DBus.Properties"),
                                               QStringLiteral("Get"));
    name << kAccessible << QStringLiteral("Name");
    ask(name, [answers](const QDBusMessage& reply) {
        // The Get reply wraps the name in a variant. A missing or non-string value gives an empty
        // title.
        answers->title = reply.arguments().value(0).value<QDBusVariant>().variant().toString();
    });
    auto pid = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
    // The frame's bus name is the connection whose process id the bus daemon is asked for.
    pid << frame.first;
    ask(pid, [answers](const QDBusMessage& reply) {
        answers->pid = static_cast<std::int32_t>(reply.arguments().value(0).toUInt());
    });
}

void GnomeFrontWindow::publish(const Frame& frame, const QString& title, std::int32_t pid) {
    // Clearing the whole map at 4096 entries bounds its size. Frames seen before the clear get new
    // ids if they come back.
    if (windowIDs_.size() >= kMaxWindowIDs) windowIDs_.clear();
    // A frame seen before keeps its id, so reactivating the same window publishes the same id. A
    // new frame gets a fresh one from FrontWindowState::newWindowID.
    auto [known, added] = windowIDs_.try_emplace(frame, 0);
    if (added) known->second = FrontWindowState::newWindowID();
    FrontWindow window;
    window.window = known->second;
    window.pid = pid;
    window.facts.gtkApplicationID = processDesktopID(pid);
    window.facts.executable = programName(pid);
    // Without a desktop file of its own the program's name stands for the application.
    window.facts.classInstance = window.facts.executable;
    // The title is cut to at most kMaxTitleBytes by windowText.
    window.title = windowText(title.toStdString(), kMaxTitleBytes);
    front_->set(std::move(window));
}

}  // namespace kelto::platform
