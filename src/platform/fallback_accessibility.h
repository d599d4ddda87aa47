#pragma once

#include <memory>

#include "platform/accessibility.h"
#include "platform/front_window_match.h"

namespace kelto::platform {

// Reads through `primary` while it is trusted. For an application of which `primary` shows no
// window active (one that does not take part in the primary service, or that has not yet taken
// the keyboard for the window `fallback` has in front), the focused window is `primary`'s one
// window of the title of `fallback`'s front window, else that front window itself. Reads through
// `fallback` alone while `primary` is not trusted. Trust is the primary's, asked anew at every
// application element, so that a change of it counts from the next read on. The primary's
// window found by a title, with every answer read through it, is handed out again while the
// same window stays in front under that title, also to a read on another thread: the primary's
// elements must allow that.
class FallbackAccessibility : public Accessibility {
public:
    FallbackAccessibility(std::shared_ptr<const Accessibility> primary,
                          std::shared_ptr<const Accessibility> fallback);

    bool isProcessTrusted() const override { return primary_->isProcessTrusted(); }
    bool requestProcessTrust() const override { return primary_->requestProcessTrust(); }
    bool canReadWindows() const override {
        return primary_->isProcessTrusted() || fallback_->canReadWindows();
    }
    AccessibilityElementRef application(std::int32_t pid, float timeout) const override;

private:
    std::shared_ptr<const Accessibility> primary_;
    std::shared_ptr<const Accessibility> fallback_;
    std::shared_ptr<FrontWindowMatch> match_;
};

}  // namespace kelto::platform
