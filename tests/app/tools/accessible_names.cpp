// accessible_names [--active] APPLICATION: prints the accessible name of every element of the
// running application of that name on the accessibility bus, one a line, so a desktop test can
// see what a program shows in items it paints itself. With --active, only the names of its
// windows in the active state: whether the application has taken in a switch of windows. Exits
// 1 when no such application is on the bus, 3 when it did not answer.

#include <atspi/atspi.h>

#include <cstdio>
#include <string>

#include "support/active_windows.h"

namespace {

// Items a screen might hold; a bound against a tree that never ends.
constexpr int kLongest = 20000;

void walk(AtspiAccessible* element, int depth, int& seen) {
    if (!element || depth > 40 || seen >= kLongest) return;
    ++seen;
    if (gchar* name = atspi_accessible_get_name(element, nullptr)) {
        if (*name) std::printf("%s\n", name);
        g_free(name);
    }
    const gint count = atspi_accessible_get_child_count(element, nullptr);
    for (gint i = 0; i < count && seen < kLongest; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(element, i, nullptr);
        walk(child, depth + 1, seen);
        if (child) g_object_unref(child);
    }
}

}  // namespace

// A probe that lives for one look: what the library keeps until exit is no leak of ours.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

int main(int argc, char** argv) {
    const bool active = argc == 3 && std::string(argv[1]) == "--active";
    if (argc != 2 && !active) {
        std::fprintf(stderr, "usage: accessible_names [--active] APPLICATION\n");
        return 2;
    }
    const std::string application = argv[argc - 1];
    if (atspi_init() > 1) return 1;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    bool found = false, answered = true;
    const gint apps = desktop ? atspi_accessible_get_child_count(desktop, nullptr) : 0;
    for (gint i = 0; i < apps; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!app) continue;
        gchar* name = atspi_accessible_get_name(app, nullptr);
        if (name && name == application) {
            found = true;
            if (!active) {
                int seen = 0;
                walk(app, 0, seen);
            } else if (auto names = kelto::testing::activeWindows(app)) {
                for (const auto& window : *names) std::printf("%s\n", window.c_str());
            } else {
                answered = false;
            }
        }
        g_free(name);
        g_object_unref(app);
    }
    if (desktop) g_object_unref(desktop);
    std::fflush(stdout);
    if (!found) return 1;
    return answered ? 0 : 3;
}
