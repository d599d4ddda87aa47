#include "platform/linux/accessibility_bus.h"

#include <gio/gio.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/sanitizer_hand_over.h"

namespace kelto::platform {
namespace {

constexpr const char* kService = "org.a11y.Bus";
constexpr const char* kPath = "/org/a11y/bus";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kStatus = "org.a11y.Status";
constexpr const char* kEnabled = "IsEnabled";
constexpr const char* kBus = "org.freedesktop.DBus";

// What the launcher says when its switch moves, and when the launcher comes or goes.
constexpr const char* kChangeRules[] = {
    "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
    "path='/org/a11y/bus',arg0='org.a11y.Status'",
    "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
    "member='NameOwnerChanged',arg0='org.a11y.Bus'",
};

// A read that failed is tried again after this long, or as soon as the launcher comes.
constexpr auto kRetryAfterFailure = std::chrono::seconds(30);

using Clock = std::chrono::steady_clock;

struct ErrorSlot {
    GError* error = nullptr;
    ~ErrorSlot() {
        if (error) g_error_free(error);
    }
};

// Counted on the connection's own worker thread, which sees each message as it arrives.
struct Changes {
    std::atomic<std::uint64_t> count{0};
};

bool equal(const char* a, const char* b) {
    return a && std::strcmp(a, b) == 0;
}

bool isChange(GDBusMessage* message) {
    if (g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_SIGNAL) return false;
    const char* member = g_dbus_message_get_member(message);
    const char* arg0 = g_dbus_message_get_arg0(message);
    if (equal(member, "PropertiesChanged")) {
        return equal(g_dbus_message_get_path(message), kPath) &&
               equal(g_dbus_message_get_interface(message), kProperties) && equal(arg0, kStatus);
    }
    return equal(member, "NameOwnerChanged") && equal(g_dbus_message_get_sender(message), kBus) &&
           equal(arg0, kService);
}

GDBusMessage* countChanges(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                           gpointer data) {
    if (incoming && isChange(message)) {
        handedOver(data);
        (*static_cast<std::shared_ptr<Changes>*>(data))->count.fetch_add(1);
        // Back to whichever thread drops the filter once its last call is over.
        handingOver(data);
    }
    return message;
}

void dropChanges(gpointer data) {
    handedOver(data);
    delete static_cast<std::shared_ptr<Changes>*>(data);
}

bool call(GDBusConnection* bus, const char* service, const char* path, const char* interface,
          const char* method, GVariant* arguments, int timeoutMs, GVariant** reply = nullptr) {
    ErrorSlot slot;
    GVariant* answer =
        g_dbus_connection_call_sync(bus, service, path, interface, method, arguments, nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr, &slot.error);
    if (!answer) return false;
    if (reply) {
        *reply = answer;
    } else {
        g_variant_unref(answer);
    }
    return true;
}

}  // namespace

struct AccessibilityBus::Connection {
    struct Reading {
        std::optional<bool> enabled;
        // The changes counted when it was asked: any later one makes it old.
        std::uint64_t changes = 0;
        Clock::time_point at;
    };

    GDBusConnection* bus;
    std::shared_ptr<Changes> changes = std::make_shared<Changes>();
    guint filter = 0;
    // Whether the bus daemon took the rules that bring the launcher's changes; without them
    // every read asks.
    bool followed = false;
    // Guarded by the owner's mutex.
    std::optional<Reading> last;

    explicit Connection(GDBusConnection* connection) : bus(connection) {
        auto* counted = new std::shared_ptr<Changes>(changes);
        // The filter runs on GDBus's worker thread, which takes it under GLib's own lock.
        handingOver(counted);
        filter = g_dbus_connection_add_filter(bus, countChanges, counted, dropChanges);
    }
    ~Connection() {
        g_dbus_connection_remove_filter(bus, filter);
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
    }

    bool isCurrent(const Reading& reading, Clock::time_point now) const {
        return followed && reading.changes == changes->count.load() &&
               (reading.enabled || now - reading.at < kRetryAfterFailure);
    }
};

AccessibilityBus::AccessibilityBus(double timeout)
    : timeoutMs_(std::isfinite(timeout) && timeout > 0 && timeout < 3600
                     ? static_cast<int>(std::lround(timeout * 1000))
                     : 500) {}

AccessibilityBus::~AccessibilityBus() = default;

std::shared_ptr<AccessibilityBus::Connection> AccessibilityBus::connection() const {
    std::lock_guard lock(mutex_);
    if (connection_ && !g_dbus_connection_is_closed(connection_->bus)) return connection_;
    connection_.reset();
    ErrorSlot slot;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &slot.error);
    if (!address) return nullptr;
    // A private connection: the shared one ends the whole program when the session bus goes.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &slot.error);
    g_free(address);
    if (!bus) return nullptr;
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    auto session = std::make_shared<Connection>(bus);
    session->followed = true;
    for (const char* rule : kChangeRules) {
        session->followed =
            session->followed && call(bus, kBus, "/org/freedesktop/DBus", kBus, "AddMatch",
                                      g_variant_new("(s)", rule), timeoutMs_);
    }
    connection_ = std::move(session);
    return connection_;
}

std::optional<bool> AccessibilityBus::isEnabled() const {
    auto session = connection();
    if (!session) return std::nullopt;
    const std::uint64_t changes = session->changes->count.load();
    {
        std::lock_guard lock(mutex_);
        if (session->last && session->isCurrent(*session->last, Clock::now())) {
            return session->last->enabled;
        }
    }
    GVariant* reply = nullptr;
    std::optional<bool> enabled;
    if (call(session->bus, kService, kPath, kProperties, "Get",
             g_variant_new("(ss)", kStatus, kEnabled), timeoutMs_, &reply)) {
        GVariant* value = nullptr;
        if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(v)"))) g_variant_get(reply, "(v)", &value);
        if (value && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) {
            enabled = g_variant_get_boolean(value) != FALSE;
        }
        if (value) g_variant_unref(value);
        g_variant_unref(reply);
    }
    std::lock_guard lock(mutex_);
    // A change that came while this was asked leaves the answer old: the next read asks again.
    session->last = Connection::Reading{enabled, changes, Clock::now()};
    return enabled;
}

bool AccessibilityBus::enable() const {
    auto session = connection();
    if (!session) return false;
    const bool accepted =
        call(session->bus, kService, kPath, kProperties, "Set",
             g_variant_new("(ssv)", kStatus, kEnabled, g_variant_new_boolean(TRUE)), timeoutMs_);
    // The launcher's signal may come after the next read.
    if (accepted) session->changes->count.fetch_add(1);
    return accepted;
}

}  // namespace kelto::platform
