#include "platform/linux/x11_accessibility.h"

#include "platform/linux/x11_display.h"

namespace kelto::platform {
namespace {

class WindowElement : public AccessibilityElement {
public:
    WindowElement(std::shared_ptr<X11Display> display, X11Display::WindowID window)
        : display_(std::move(display)), window_(window) {}

    std::optional<AccessibilityValue> attribute(std::string_view name) const override {
        if (name != attribute::title) return std::nullopt;
        auto title = display_->title(window_);
        if (!title) return std::nullopt;
        return AccessibilityValue{std::move(*title)};
    }

    bool isSameElement(const AccessibilityElement& other) const override {
        auto* window = dynamic_cast<const WindowElement*>(&other);
        return window && window->window_ == window_ && window->display_ == display_;
    }

    ElementSource source() const override { return ElementSource::windowSystem; }

private:
    std::shared_ptr<X11Display> display_;
    X11Display::WindowID window_;
};

class ApplicationElement : public AccessibilityElement {
public:
    ApplicationElement(std::shared_ptr<X11Display> display, std::int32_t pid)
        : display_(std::move(display)), pid_(pid) {}

    // The active window, when this application owns it: the window of another application
    // that came to the front since the application was chosen must not lend it its title.
    std::optional<AccessibilityValue> attribute(std::string_view name) const override {
        if (name != attribute::focusedWindow) return std::nullopt;
        auto active = display_->activeWindowWithProcess();
        if (!active || active->processID.value_or(0) != pid_) return std::nullopt;
        return AccessibilityValue{std::make_shared<const WindowElement>(display_, active->window)};
    }

    bool isSameElement(const AccessibilityElement& other) const override {
        auto* app = dynamic_cast<const ApplicationElement*>(&other);
        return app && app->pid_ == pid_ && app->display_ == display_;
    }

    ElementSource source() const override { return ElementSource::windowSystem; }

private:
    std::shared_ptr<X11Display> display_;
    std::int32_t pid_;
};

}  // namespace

X11Accessibility::X11Accessibility(std::shared_ptr<X11Display> display)
    : display_(std::move(display)) {}

AccessibilityElementRef X11Accessibility::application(std::int32_t pid, float) const {
    return std::make_shared<const ApplicationElement>(display_, pid);
}

}  // namespace kelto::platform
