#pragma once

// Only for sources that use libatspi themselves.
#include <atspi/atspi.h>

#include <optional>
#include <string>
#include <vector>

namespace kelto::testing {

// The names of an application's windows that are in the active state on the accessibility bus,
// read from the bus itself; none when the application did not answer for each of them. Whether
// the application has taken in a switch of windows, which it tells the bus on its own time.
inline std::optional<std::vector<std::string>> activeWindows(AtspiAccessible* app) {
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(app, &error);
    bool answered = !error && count >= 0;
    g_clear_error(&error);
    std::vector<std::string> names;
    for (gint i = 0; answered && i < count; ++i) {
        AtspiAccessible* window = atspi_accessible_get_child_at_index(app, i, &error);
        answered = window && !error;
        g_clear_error(&error);
        if (!answered) {
            if (window) g_object_unref(window);
            break;
        }
        AtspiStateSet* states = atspi_accessible_get_state_set(window);
        answered = states != nullptr;
        if (states && atspi_state_set_contains(states, ATSPI_STATE_ACTIVE)) {
            gchar* name = atspi_accessible_get_name(window, &error);
            answered = name && !error;
            g_clear_error(&error);
            names.push_back(name ? name : "");
            g_free(name);
        }
        if (states) g_object_unref(states);
        g_object_unref(window);
    }
    if (!answered) return std::nullopt;
    return names;
}

}  // namespace kelto::testing
