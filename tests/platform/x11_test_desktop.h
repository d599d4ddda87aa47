#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace kelto::testing {

// Plays the applications and the window manager on a test display: makes windows with the
// properties applications set, and marks one active as a window manager does.
class X11TestDesktop {
public:
    explicit X11TestDesktop(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
    ~X11TestDesktop() {
        if (display_) XCloseDisplay(display_);
    }
    X11TestDesktop(const X11TestDesktop&) = delete;
    X11TestDesktop& operator=(const X11TestDesktop&) = delete;

    bool isOpen() const { return display_ != nullptr; }

    struct WindowSetup {
        WindowSetup(std::optional<std::string> title = {},
                    std::optional<std::pair<std::string, std::string>> wmClass = {},
                    std::optional<std::string> gtkApplicationID = {}, std::optional<long> pid = {},
                    const char* wmNameType = nullptr)
            : title(std::move(title)),
              wmClass(std::move(wmClass)),
              gtkApplicationID(std::move(gtkApplicationID)),
              pid(pid),
              wmNameType(wmNameType) {}

        std::optional<std::string> title;
        // WM_CLASS as instance and class; absent leaves it unset.
        std::optional<std::pair<std::string, std::string>> wmClass;
        std::optional<std::string> gtkApplicationID;
        // _NET_WM_PID; this process's when absent, none when 0.
        std::optional<long> pid;
        // Set WM_NAME with this type ("STRING", "COMPOUND_TEXT") instead of _NET_WM_NAME.
        const char* wmNameType;
        // WM_CLIENT_MACHINE, the host the program runs on; absent leaves it unset.
        std::optional<std::string> clientMachine;
        // Shown at once, as applications show their windows; else made withdrawn.
        bool mapped = true;
    };

    Window create(const WindowSetup& setup) {
        Window w =
            XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 100, 100, 0, 0, 0);
        if (setup.title) {
            setText(w, setup.wmNameType ? "WM_NAME" : "_NET_WM_NAME",
                    atom(setup.wmNameType ? setup.wmNameType : "UTF8_STRING"), *setup.title);
        }
        if (setup.wmClass) {
            std::string value = setup.wmClass->first + '\0' + setup.wmClass->second + '\0';
            setText(w, "WM_CLASS", XA_STRING, value);
        }
        if (setup.gtkApplicationID) {
            setText(w, "_GTK_APPLICATION_ID", atom("UTF8_STRING"), *setup.gtkApplicationID);
        }
        if (setup.clientMachine) setText(w, "WM_CLIENT_MACHINE", XA_STRING, *setup.clientMachine);
        long pid = setup.pid.value_or(getpid());
        if (pid != 0) {
            XChangeProperty(display_, w, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&pid), 1);
        }
        // Listed as a window manager lists the windows it manages.
        long listed = static_cast<long>(w);
        XChangeProperty(display_, DefaultRootWindow(display_), atom("_NET_CLIENT_LIST"),
                        XA_WINDOW, 32, PropModeAppend, reinterpret_cast<unsigned char*>(&listed),
                        1);
        if (setup.mapped) XMapWindow(display_, w);
        XFlush(display_);
        return w;
    }

    // _NET_WM_WINDOW_TYPE, as a panel or the desktop's background sets it.
    void setWindowType(Window w, const char* type) {
        Atom value = atom(type);
        XChangeProperty(display_, w, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&value), 1);
        XFlush(display_);
    }

    // What a window manager does when a window gets the focus; the server tells every client
    // that watches the root window.
    void activate(Window w) {
        long value = static_cast<long>(w);
        XChangeProperty(display_, DefaultRootWindow(display_), atom("_NET_ACTIVE_WINDOW"),
                        XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&value),
                        1);
        XSync(display_, False);
    }

    // What an application does to show a window, or to withdraw it.
    void map(Window w) {
        XMapWindow(display_, w);
        XSync(display_, False);
    }
    void unmap(Window w) {
        XUnmapWindow(display_, w);
        XSync(display_, False);
    }

    void destroy(Window w) {
        XDestroyWindow(display_, w);
        XSync(display_, False);
    }

    void setTitle(Window w, const std::string& title) {
        setText(w, "_NET_WM_NAME", atom("UTF8_STRING"), title);
        XSync(display_, False);
    }

    // WM_NAME, as older toolkits set it, beside or instead of _NET_WM_NAME.
    void setOldTitle(Window w, const std::string& title) {
        setText(w, "WM_NAME", XA_STRING, title);
        XSync(display_, False);
    }

    void setProcessID(Window w, long pid) {
        XChangeProperty(display_, w, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&pid), 1);
        XSync(display_, False);
    }

    // WM_TRANSIENT_FOR, as a dialog names the window it belongs to.
    void setTransientFor(Window w, Window owner) {
        XSetTransientForHint(display_, w, owner);
        XSync(display_, False);
    }

    void setClass(Window w, const std::string& instance, const std::string& name) {
        setText(w, "WM_CLASS", XA_STRING, instance + '\0' + name + '\0');
        XSync(display_, False);
    }

private:
    Atom atom(const char* name) { return XInternAtom(display_, name, False); }
    void setText(Window w, const char* property, Atom type, const std::string& value) {
        XChangeProperty(display_, w, atom(property), type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(value.data()),
                        static_cast<int>(value.size()));
    }

    Display* display_;
};

}  // namespace kelto::testing
