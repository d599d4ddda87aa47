/*
 * Serves a minimal accessibility tree from FrontWindowState instead of the accessibility bus.
 * application returns an element for a pid whose one attribute, the focused window, is fetched
 * from reported at each query. That window is wrapped as an element holding a snapshot of it,
 * which answers only the title. Each element's identity is the shared state object plus its pid or
 * window id.
 */
#include "platform/linux/front_window_accessibility.h"

namespace kelto::platform {
namespace {

class WindowElement : public AccessibilityElement {
public:
    WindowElement(std::shared_ptr<const FrontWindowState> front, FrontWindow window)
        : front_(std::move(front)), window_(std::move(window)) {}

    std::optional<AccessibilityValue> attribute(std::string_view name) const override {
        // The title comes from the snapshot taken when this element was made, so it does not
        // follow later changes.
        if (name != attribute::title || !window_.title) return std::nullopt;
        return AccessibilityValue{*window_.title};
    }

    bool isSameElement(const AccessibilityElement& other) const override {
        auto* window = dynamic_cast<const WindowElement*>(&other);
        // Two window elements are the same when they share one state object and window id, even if
        // their snapshotted titles differ.
        return window && window->front_ == front_ && window->window_.window == window_.window;
    }

    ElementSource source() const override { return ElementSource::windowSystem; }

private:
    std::shared_ptr<const FrontWindowState> front_;
    FrontWindow window_;
};

class ApplicationElement : public AccessibilityElement {
public:
    ApplicationElement(std::shared_ptr<const FrontWindowState> front, std::int32_t pid)
        : front_(std::move(front)), pid_(pid) {}

    std::optional<AccessibilityValue> attribute(std::string_view name) const override {
        if (name != attribute::focusedWindow) return std::nullopt;
        // The state is asked afresh each time, so a window that came to the front after the last
        // report yields no focused window.
        auto window = front_->reported(pid_);
        if (!window) return std::nullopt;
        return AccessibilityValue{std::make_shared<const WindowElement>(front_, std::move(*window))};
    }

    bool isSameElement(const AccessibilityElement& other) const override {
        auto* app = dynamic_cast<const ApplicationElement*>(&other);
        return app && app->front_ == front_ && app->pid_ == pid_;
    }

    ElementSource source() const override { return ElementSource::windowSystem; }

private:
    std::shared_ptr<const FrontWindowState> front_;
    std::int32_t pid_;
};

}  // namespace

FrontWindowAccessibility::FrontWindowAccessibility(std::shared_ptr<const FrontWindowState> front)
    : front_(std::move(front)) {}

// The timeout is not used, because every answer is served from memory.
AccessibilityElementRef FrontWindowAccessibility::application(std::int32_t pid, float) const {
    return std::make_shared<const ApplicationElement>(front_, pid);
}

}  // namespace kelto::platform
