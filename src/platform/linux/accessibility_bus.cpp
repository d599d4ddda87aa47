#include "platform/linux/accessibility_bus.h"

#include <gio/gio.h>

#include <cmath>

namespace kelto::platform {
namespace {

constexpr const char* kService = "org.a11y.Bus";
constexpr const char* kPath = "/org/a11y/bus";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kStatus = "org.a11y.Status";
constexpr const char* kEnabled = "IsEnabled";

struct ErrorSlot {
    GError* error = nullptr;
    ~ErrorSlot() {
        if (error) g_error_free(error);
    }
};

}  // namespace

struct AccessibilityBus::Connection {
    GDBusConnection* bus;
    ~Connection() {
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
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
    connection_ = std::shared_ptr<Connection>(new Connection{bus});
    return connection_;
}

std::optional<bool> AccessibilityBus::isEnabled() const {
    auto session = connection();
    if (!session) return std::nullopt;
    ErrorSlot slot;
    GVariant* reply = g_dbus_connection_call_sync(
        session->bus, kService, kPath, kProperties, "Get", g_variant_new("(ss)", kStatus, kEnabled),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, timeoutMs_, nullptr, &slot.error);
    if (!reply) return std::nullopt;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    std::optional<bool> enabled;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) {
        enabled = g_variant_get_boolean(value) != FALSE;
    }
    g_variant_unref(value);
    g_variant_unref(reply);
    return enabled;
}

bool AccessibilityBus::enable() const {
    auto session = connection();
    if (!session) return false;
    ErrorSlot slot;
    GVariant* reply = g_dbus_connection_call_sync(
        session->bus, kService, kPath, kProperties, "Set",
        g_variant_new("(ssv)", kStatus, kEnabled, g_variant_new_boolean(TRUE)), nullptr,
        G_DBUS_CALL_FLAGS_NONE, timeoutMs_, nullptr, &slot.error);
    if (!reply) return false;
    g_variant_unref(reply);
    return true;
}

}  // namespace kelto::platform
