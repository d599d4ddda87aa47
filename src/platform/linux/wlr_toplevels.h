#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/linux/front_window.h"

struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace kelto::platform {

// The toplevels a wlroots compositor lists through zwlr_foreign_toplevel_manager_v1: the one in
// the activated state is the front window, its app_id the application's id or window class.
// Changes count when the compositor marks them done. Runs on the thread that reads the
// connection.
class WlrToplevels {
public:
    WlrToplevels(zwlr_foreign_toplevel_manager_v1* manager, FrontWindowState& front);
    ~WlrToplevels();
    WlrToplevels(const WlrToplevels&) = delete;
    WlrToplevels& operator=(const WlrToplevels&) = delete;

    struct Toplevel;

private:
    static void onToplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                           zwlr_foreign_toplevel_handle_v1* handle);
    static void onFinished(void* data, zwlr_foreign_toplevel_manager_v1*);

    void done(Toplevel& toplevel);
    void closed(Toplevel& toplevel);
    void publish();

    friend struct ToplevelEvents;

    zwlr_foreign_toplevel_manager_v1* manager_;
    FrontWindowState* front_;
    std::map<zwlr_foreign_toplevel_handle_v1*, std::unique_ptr<Toplevel>> toplevels_;
    std::uint64_t activations_ = 0;
};

}  // namespace kelto::platform
