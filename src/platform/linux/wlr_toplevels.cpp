#include "platform/linux/wlr_toplevels.h"

#include <cstring>
#include <string_view>

#include "platform/linux/property_text.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace kelto::platform {
namespace {

std::optional<std::string> windowText(const char* text, std::size_t limit) {
    if (!text) return std::nullopt;
    return platform::windowText(std::string_view(text, strnlen(text, limit + 1)), limit);
}


}  // namespace

struct WlrToplevels::Toplevel {
    WlrToplevels* owner = nullptr;
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    std::uint64_t id = 0;
    // What the compositor sent since its last "done", and what counts.
    std::optional<std::string> pendingTitle, pendingAppID;
    bool pendingActivated = false;
    std::optional<std::string> title, appID;
    bool activated = false;
    // When it was last activated, in the order of activations seen.
    std::uint64_t activatedAt = 0;
};

struct ToplevelEvents {
    using Toplevel = WlrToplevels::Toplevel;
    static Toplevel& of(void* data) { return *static_cast<Toplevel*>(data); }

    static void title(void* data, zwlr_foreign_toplevel_handle_v1*, const char* text) {
        of(data).pendingTitle = windowText(text, kMaxTitleBytes);
    }
    static void appID(void* data, zwlr_foreign_toplevel_handle_v1*, const char* text) {
        of(data).pendingAppID = windowText(text, kMaxNameBytes);
    }
    static void outputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void outputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void state(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
        bool activated = false;
        const auto* begin = static_cast<const uint32_t*>(states->data);
        for (std::size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
            if (begin[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) activated = true;
        }
        of(data).pendingActivated = activated;
    }
    static void done(void* data, zwlr_foreign_toplevel_handle_v1*) {
        of(data).owner->done(of(data));
    }
    static void closed(void* data, zwlr_foreign_toplevel_handle_v1*) {
        of(data).owner->closed(of(data));
    }
    static void parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}
};

namespace {

const zwlr_foreign_toplevel_handle_v1_listener kHandleListener = {
    ToplevelEvents::title,  ToplevelEvents::appID, ToplevelEvents::outputEnter,
    ToplevelEvents::outputLeave, ToplevelEvents::state, ToplevelEvents::done,
    ToplevelEvents::closed, ToplevelEvents::parent,
};

}  // namespace

WlrToplevels::WlrToplevels(zwlr_foreign_toplevel_manager_v1* manager, FrontWindowState& front)
    : manager_(manager), front_(&front) {
    static const zwlr_foreign_toplevel_manager_v1_listener listener = {onToplevel, onFinished};
    zwlr_foreign_toplevel_manager_v1_add_listener(manager_, &listener, this);
}

WlrToplevels::~WlrToplevels() {
    for (auto& [handle, toplevel] : toplevels_) zwlr_foreign_toplevel_handle_v1_destroy(handle);
    if (manager_) zwlr_foreign_toplevel_manager_v1_destroy(manager_);
    front_->set(std::nullopt);
}

void WlrToplevels::onToplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                              zwlr_foreign_toplevel_handle_v1* handle) {
    auto* self = static_cast<WlrToplevels*>(data);
    auto toplevel = std::make_unique<Toplevel>();
    toplevel->owner = self;
    toplevel->handle = handle;
    toplevel->id = FrontWindowState::newWindowID();
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kHandleListener, toplevel.get());
    self->toplevels_.emplace(handle, std::move(toplevel));
}

void WlrToplevels::onFinished(void* data, zwlr_foreign_toplevel_manager_v1*) {
    auto* self = static_cast<WlrToplevels*>(data);
    // The compositor has destroyed the manager already.
    zwlr_foreign_toplevel_manager_v1_destroy(self->manager_);
    self->manager_ = nullptr;
}

void WlrToplevels::done(Toplevel& toplevel) {
    toplevel.title = toplevel.pendingTitle;
    toplevel.appID = toplevel.pendingAppID;
    if (toplevel.pendingActivated && !toplevel.activated) toplevel.activatedAt = ++activations_;
    toplevel.activated = toplevel.pendingActivated;
    publish();
}

void WlrToplevels::closed(Toplevel& toplevel) {
    zwlr_foreign_toplevel_handle_v1_destroy(toplevel.handle);
    toplevels_.erase(toplevel.handle);
    publish();
}

void WlrToplevels::publish() {
    // With several seats several windows can be active: the one activated last is in front.
    const Toplevel* front = nullptr;
    for (const auto& [handle, toplevel] : toplevels_) {
        if (toplevel->activated && (!front || toplevel->activatedAt > front->activatedAt)) {
            front = toplevel.get();
        }
    }
    if (!front) return front_->set(std::nullopt);
    FrontWindow window;
    window.window = front->id;
    window.facts.className = front->appID;
    window.title = front->title;
    front_->set(std::move(window));
}

}  // namespace kelto::platform
