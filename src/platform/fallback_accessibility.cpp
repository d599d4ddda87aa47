#include "platform/fallback_accessibility.h"

namespace kelto::platform {
namespace {

class FallbackApplication : public AccessibilityElement {
public:
    FallbackApplication(std::shared_ptr<const Accessibility> fallback,
                        AccessibilityElementRef primary, std::int32_t pid, float timeout)
        : fallback_(std::move(fallback)),
          primary_(std::move(primary)),
          pid_(pid),
          timeout_(timeout) {}

    std::optional<AccessibilityValue> attribute(std::string_view name) const override {
        auto value = primary_->attribute(name);
        if (value || name != attribute::focusedWindow) return value;
        return fallback_->application(pid_, timeout_)->attribute(name);
    }

    bool setAttribute(std::string_view name, const AccessibilityValue& value) const override {
        return primary_->setAttribute(name, value);
    }

    // The primary's: an application it does not show is only the window system's.
    ElementSource source() const override { return primary_->source(); }

    bool isSameElement(const AccessibilityElement& other) const override {
        auto* app = dynamic_cast<const FallbackApplication*>(&other);
        return app && primary_->isSameElement(*app->primary_);
    }

private:
    std::shared_ptr<const Accessibility> fallback_;
    AccessibilityElementRef primary_;
    std::int32_t pid_;
    float timeout_;
};

}  // namespace

FallbackAccessibility::FallbackAccessibility(std::shared_ptr<const Accessibility> primary,
                                             std::shared_ptr<const Accessibility> fallback)
    : primary_(std::move(primary)), fallback_(std::move(fallback)) {}

AccessibilityElementRef FallbackAccessibility::application(std::int32_t pid, float timeout) const {
    if (!primary_->isProcessTrusted()) return fallback_->application(pid, timeout);
    return std::make_shared<const FallbackApplication>(
        fallback_, primary_->application(pid, timeout), pid, timeout);
}

}  // namespace kelto::platform
