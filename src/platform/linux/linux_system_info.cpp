/*
 * Answers SystemInfo from Linux sources. The computer name asks hostnamed over D-Bus for the
 * pretty name and falls back to the host name. The hardware model reads the firmware's product
 * name file, and the local-volume test checks the current mount table. The bus and the product
 * file are passed in; the default constructor uses the system bus and the DMI path in sysfs.
 */
#include "platform/linux/linux_system_info.h"

#include <QDBusMessage>
#include <QDBusVariant>

#include <fstream>
#include <iterator>

#include "core/text.h"
#include "platform/linux/client_machine.h"
#include "platform/linux/mount_table.h"

namespace kelto::platform {
namespace {

// The service starts on demand; a slow start must not hold up the program's own.
constexpr int kHostnamedTimeoutMs = 500;

// The text is made valid UTF-8 and trimmed, so a name made only of whitespace counts as absent and
// computerName falls through to the host name.
std::optional<std::string> nonBlank(std::string s) {
    s = text::trimmingWhitespaceAndNewlines(text::validUtf8(s));
    if (s.empty()) return std::nullopt;
    return s;
}

}  // namespace

LinuxSystemInfo::LinuxSystemInfo()
    : LinuxSystemInfo(QDBusConnection::systemBus(), "/sys/class/dmi/id/product_name") {}

LinuxSystemInfo::LinuxSystemInfo(QDBusConnection bus, std::filesystem::path productNameFile)
    : bus_(std::move(bus)), productNameFile_(std::move(productNameFile)) {}

bool LinuxSystemInfo::isOnLocalVolume(const std::string& path) const {
    return isOnLocalFileSystem(path, currentMounts());
}

std::optional<std::string> LinuxSystemInfo::computerName() const {
    if (auto pretty = prettyHostName()) return pretty;
    return nonBlank(currentHostName());
}

std::optional<std::string> LinuxSystemInfo::prettyHostName() const {
    // Without a connected bus the call is not made at all, so no timeout is spent waiting.
    if (!bus_.isConnected()) return std::nullopt;
    auto call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.hostname1"), QStringLiteral("/org/freedesktop/hostname1"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.hostname1") << QStringLiteral("PrettyHostname");
    // Blocks for at most kHostnamedTimeoutMs; an error, a timeout or an empty reply all give no
    // name.
    auto reply = bus_.call(call, QDBus::Block, kHostnamedTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    // Properties.Get wraps the value in a D-Bus variant, which is unwrapped to a string here.
    auto value = reply.arguments().first().value<QDBusVariant>().variant().toString();
    return nonBlank(value.toStdString());
}

std::optional<std::string> LinuxSystemInfo::hardwareModel() const {
    std::ifstream in(productNameFile_, std::ios::binary);
    if (!in) return std::nullopt;
    // The firmware's text ends in a line break; a short read is plenty.
    std::string model(256, '\0');
    in.read(model.data(), static_cast<std::streamsize>(model.size()));
    // gcount gives the number of bytes actually read, at most 256; any longer text is cut there.
    model.resize(static_cast<std::size_t>(in.gcount()));
    while (!model.empty() && (model.back() == '\n' || model.back() == ' ')) model.pop_back();
    // Only trailing newlines and spaces are removed, so a file holding only those counts as
    // absent.
    if (model.empty()) return std::nullopt;
    return model;
}

}  // namespace kelto::platform
