#pragma once

#include <functional>

namespace kelto {

// Counts the program's shown windows (not the popover): the first one to appear makes the
// program a regular application, the last one to go makes it a tray-only one again. Desktops
// without such a switch (Linux) give a backend that does nothing. GUI thread.
class ActivationPolicy {
public:
    // Called with true for "regular" (shown in the dock or task switcher), false for "tray
    // only".
    using Backend = std::function<void(bool regular)>;

    explicit ActivationPolicy(Backend backend = [](bool) {}) : backend_(std::move(backend)) {}

    void windowDidAppear() {
        ++openWindows_;
        backend_(true);
    }
    void windowDidDisappear() {
        if (openWindows_ > 0) --openWindows_;
        if (openWindows_ == 0) backend_(false);
    }
    int openWindows() const { return openWindows_; }

private:
    Backend backend_;
    int openWindows_ = 0;
};

}  // namespace kelto
