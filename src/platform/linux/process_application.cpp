#include "platform/linux/process_application.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "core/text.h"

namespace kelto::platform {
namespace {

// Enough for any environment or cgroup list worth reading.
constexpr std::size_t kMaxFileBytes = 256 * 1024;

std::string readProcFile(std::int32_t pid, const char* name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
    std::string bytes(kMaxFileBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// systemd's unit-name escapes ("\x2d") undone.
std::string unescapeUnitName(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
            hexDigit(name[i + 2]) >= 0 && hexDigit(name[i + 3]) >= 0) {
            out += static_cast<char>(hexDigit(name[i + 2]) * 16 + hexDigit(name[i + 3]));
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

std::optional<std::string> nonEmptyUtf8(std::string_view text) {
    if (text.empty()) return std::nullopt;
    return text::validUtf8(text);
}

}  // namespace

std::optional<std::string> launchedDesktopID(std::string_view environment, std::int32_t pid) {
    constexpr std::string_view fileKey = "GIO_LAUNCHED_DESKTOP_FILE=";
    constexpr std::string_view pidKey = "GIO_LAUNCHED_DESKTOP_FILE_PID=";
    std::optional<std::string_view> path;
    bool launchedThis = false;
    while (!environment.empty()) {
        const auto end = environment.find('\0');
        const auto entry = environment.substr(0, end);
        if (entry.starts_with(fileKey)) path = entry.substr(fileKey.size());
        if (entry.starts_with(pidKey)) launchedThis = entry.substr(pidKey.size()) == std::to_string(pid);
        if (end == std::string_view::npos) break;
        environment.remove_prefix(end + 1);
    }
    if (!path || !launchedThis) return std::nullopt;
    auto slash = path->rfind('/');
    auto file = slash == std::string_view::npos ? *path : path->substr(slash + 1);
    if (!file.ends_with(".desktop")) return std::nullopt;
    file.remove_suffix(8);
    return nonEmptyUtf8(file);
}

std::optional<std::string> scopeApplicationID(std::string_view cgroup) {
    // The innermost scope of the first hierarchy that names one.
    std::istringstream lines{std::string(cgroup)};
    for (std::string line; std::getline(lines, line);) {
        std::string_view path(line);
        for (std::string_view prefix : {"app-gnome-", "app-flatpak-"}) {
            const auto start = path.rfind(prefix);
            if (start == std::string_view::npos) continue;
            auto unit = path.substr(start + prefix.size());
            unit = unit.substr(0, unit.find('/'));
            if (!unit.ends_with(".scope")) continue;
            unit.remove_suffix(6);
            // "<id>-<n>": the number is the launch's, not the application's.
            const auto dash = unit.rfind('-');
            if (dash == std::string_view::npos || dash == 0 || dash + 1 == unit.size()) continue;
            bool digits = unit.substr(dash + 1).find_first_not_of("0123456789") ==
                          std::string_view::npos;
            if (!digits) continue;
            if (auto id = nonEmptyUtf8(unescapeUnitName(unit.substr(0, dash)))) return id;
        }
    }
    return std::nullopt;
}

std::optional<std::string> processDesktopID(std::int32_t pid) {
    if (pid <= 0) return std::nullopt;
    if (auto id = launchedDesktopID(readProcFile(pid, "environ"), pid)) return id;
    return scopeApplicationID(readProcFile(pid, "cgroup"));
}

}  // namespace kelto::platform
