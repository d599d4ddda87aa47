#include "platform/fallback_accessibility.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/remembered_element.h"

namespace kelto::platform {
namespace {

class FallbackApplication : public AccessibilityElement {
public:
    FallbackApplication(std::shared_ptr<const Accessibility> fallback,
                        std::shared_ptr<FrontWindowMatch> match, AccessibilityElementRef primary,
                        std::int32_t pid, float timeout)
        : fallback_(std::move(fallback)),
          match_(std::move(match)),
          primary_(std::move(primary)),
          pid_(pid),
          timeout_(timeout) {}

    std::optional<AccessibilityValue> attribute(std::string_view name) const override {
        auto value = primary_->attribute(name);
        if (name != attribute::focusedWindow) return value;
        if (value) {
            match_->forget();
            return value;
        }
        auto front = fallback_->application(pid_, timeout_)->attribute(name);
        if (!front) {
            match_->forget();
            return front;
        }
        // None of the application's windows is active on the primary, yet the fallback has one
        // of them in front: it came to the front before the application took the keyboard, or
        // another program's popup holds the keyboard over it. The primary's one window of the
        // same title is that window; any other window it had active before is not.
        if (auto same = primaryWindowLike(*front)) return same;
        return front;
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
    static std::optional<std::string> titleOf(const AccessibilityValue& window) {
        const auto element = elementOf(window);
        if (!element) return std::nullopt;
        auto title = element->attribute(attribute::title);
        const auto* text = title ? std::get_if<std::string>(&title->data) : nullptr;
        if (!text || text->empty()) return std::nullopt;
        return *text;
    }

    static AccessibilityElementRef elementOf(const AccessibilityValue& value) {
        const auto* element = std::get_if<AccessibilityElementRef>(&value.data);
        return element ? *element : nullptr;
    }

    // The primary's window of the same title as `front`, when exactly one has it. While the
    // same window stays in front under the same title, the one found first with what it told,
    // asking the primary neither for its windows nor for anything of that window again: at rest
    // behind another program's popup, the application is not read anew at every sample.
    std::optional<AccessibilityValue> primaryWindowLike(const AccessibilityValue& front) const {
        const FrontWindowMatch::Front key{pid_, timeout_, primary_, elementOf(front)};
        if (match_->holds(key)) {
            const auto title = titleOf(front);
            if (auto kept = title ? match_->recall(key, *title) : nullptr) {
                return AccessibilityValue{std::move(kept)};
            }
        }
        match_->forget();
        // An application the primary does not show has no windows there, and its front
        // window's title is not asked for.
        auto windows = primary_->attribute(attribute::children);
        const auto* list =
            windows ? std::get_if<std::vector<AccessibilityValue>>(&windows->data) : nullptr;
        if (!list || list->empty()) return std::nullopt;
        const auto title = titleOf(front);
        if (!title) return std::nullopt;
        std::optional<AccessibilityValue> found;
        for (const auto& window : *list) {
            if (!isTitleOf(titleOf(window), *title)) continue;
            if (found) return std::nullopt;
            found = window;
        }
        auto window = found ? elementOf(*found) : nullptr;
        if (!window) return found;
        auto remembered = std::make_shared<const RememberedElement>(std::move(window));
        match_->keep(key, *title, remembered);
        return AccessibilityValue{std::move(remembered)};
    }

    // Whether the window system's title `shown` is that of a window named `name`: the same, or
    // with the application's name after it, as Qt writes it there (and not to the primary).
    static bool isTitleOf(const std::optional<std::string>& name, std::string_view shown) {
        constexpr std::string_view qtSeparator = " \u2014 ";
        if (!name) return false;
        if (shown == *name) return true;
        return shown.starts_with(*name) && shown.substr(name->size()).starts_with(qtSeparator);
    }

    std::shared_ptr<const Accessibility> fallback_;
    std::shared_ptr<FrontWindowMatch> match_;
    AccessibilityElementRef primary_;
    std::int32_t pid_;
    float timeout_;
};

}  // namespace

FallbackAccessibility::FallbackAccessibility(std::shared_ptr<const Accessibility> primary,
                                             std::shared_ptr<const Accessibility> fallback)
    : primary_(std::move(primary)),
      fallback_(std::move(fallback)),
      match_(std::make_shared<FrontWindowMatch>()) {}

AccessibilityElementRef FallbackAccessibility::application(std::int32_t pid, float timeout) const {
    if (!primary_->isProcessTrusted()) {
        match_->forget();
        return fallback_->application(pid, timeout);
    }
    return std::make_shared<const FallbackApplication>(
        fallback_, match_, primary_->application(pid, timeout), pid, timeout);
}

}  // namespace kelto::platform
