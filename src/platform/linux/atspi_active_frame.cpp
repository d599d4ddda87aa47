#include "platform/linux/atspi_active_frame.h"

#include <utility>

namespace kelto::platform::atspi {
namespace {

struct ActiveFrame {
    std::string busName;
    std::string path;
};

std::optional<ActiveFrame>& activeFrame() {
    static std::optional<ActiveFrame> frame;
    return frame;
}

}  // namespace

void noteActiveFrame(const std::string& busName, const std::string& path) {
    activeFrame() = ActiveFrame{busName, path};
}

std::optional<std::string> lastActiveFrame(const std::string& busName) {
    const auto& frame = activeFrame();
    if (!frame || frame->busName != busName) return std::nullopt;
    return frame->path;
}

}  // namespace kelto::platform::atspi
