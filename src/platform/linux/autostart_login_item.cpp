#include "platform/linux/autostart_login_item.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "core/home_directory.h"
#include "platform/linux/key_file.h"

namespace kelto::platform {
namespace {

// The characters that make the Desktop Entry rules ask for a quoted argument.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

std::string quoted(const std::string& argument) {
    std::string out;
    const bool quote = argument.empty() || argument.find_first_of(kReserved) != std::string::npos;
    if (quote) out += '"';
    for (char c : argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        // Otherwise a field code such as %f.
        if (c == '%') out += '%';
        out += c;
    }
    if (quote) out += '"';
    return out;
}

// A key file's string escapes, applied over the quoting.
std::string escapedValue(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, int error) {
    throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(error));
}

void writeWhole(const std::filesystem::path& file, const std::string& text) {
    // A fresh name of its own (0600): nothing already standing beside the entry is written
    // through.
    std::string temporary = file.string() + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) fail("Could not write", file, errno);
    std::string_view rest = text;
    while (!rest.empty()) {
        const ssize_t written = ::write(fd, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            fail("Could not write", file, error);
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::close(fd) != 0 || ::rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail("Could not write", file, error);
    }
}

}  // namespace

AutostartLoginItem::AutostartLoginItem(std::filesystem::path folder,
                                       std::vector<std::string> command)
    : folder_(std::move(folder)), command_(std::move(command)) {}

std::filesystem::path AutostartLoginItem::standardFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Relative values are to be ignored.
    if (config && config[0] == '/') return std::filesystem::path(config) / "autostart";
    return std::filesystem::path(homeDirectory()) / ".config" / "autostart";
}

LoginItem::Status AutostartLoginItem::status() const {
    std::error_code error;
    if (!std::filesystem::exists(file(), error)) return Status::notRegistered;
    const auto entries = readKeyFile(file());
    auto value = [&](const char* key) {
        auto found = entries.find(std::string("Desktop Entry/") + key);
        return found == entries.end() ? std::string() : found->second;
    };
    if (entries.empty() || value("Hidden") == "true" ||
        value("X-GNOME-Autostart-enabled") == "false") {
        return Status::notRegistered;
    }
    return Status::enabled;
}

void AutostartLoginItem::registerItem() {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) fail("Could not create", folder_, error.value());
    writeWhole(file(), entry(command_));
}

void AutostartLoginItem::unregisterItem() {
    if (::unlink(file().c_str()) != 0 && errno != ENOENT) fail("Could not remove", file(), errno);
}

std::string AutostartLoginItem::execValue(const std::vector<std::string>& command) {
    std::string line;
    for (const auto& argument : command) {
        if (!line.empty()) line += ' ';
        line += quoted(argument);
    }
    return escapedValue(line);
}

std::string AutostartLoginItem::entry(const std::vector<std::string>& command) {
    // GLib's launchers look the program up before expanding "%%", so a program path with a "%"
    // would never start there: a shell starts it instead, the path travelling as a parameter,
    // never as part of the script.
    std::vector<std::string> started = command;
    if (!command.empty() && command.front().find('%') != std::string::npos) {
        started = {"/bin/sh", "-c", "exec \"$0\" \"$@\""};
        started.insert(started.end(), command.begin(), command.end());
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Kelto\n"
           "Exec=" +
           execValue(started) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace kelto::platform
