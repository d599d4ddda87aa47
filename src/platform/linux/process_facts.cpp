#include "platform/linux/process_facts.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/text.h"

namespace kelto::platform {

namespace fs = std::filesystem;

std::optional<std::string> programName(std::int32_t pid) {
    if (pid <= 0) return std::nullopt;
    auto proc = fs::path("/proc") / std::to_string(pid);
    std::error_code ec;
    auto exe = fs::read_symlink(proc / "exe", ec);
    if (!ec && !exe.filename().empty()) {
        // A program replaced on disk since it started reads as "name (deleted)".
        std::string name = exe.filename().string();
        if (name.ends_with(" (deleted)")) name.resize(name.size() - 10);
        return text::validUtf8(name);
    }
    std::ifstream comm(proc / "comm");
    std::string name;
    if (std::getline(comm, name) && !name.empty()) return text::validUtf8(name);
    return std::nullopt;
}

}  // namespace kelto::platform
