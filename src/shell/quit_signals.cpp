#include "shell/quit_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>

#include "core/log.h"
#include "core/thread_sanitizer.h"

namespace kelto {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
// A handler may only write to a pipe: the event loop reads the other end of the first, the
// watchdog that of the second, each a byte with the signal's number.
int wakeFds[2] = {-1, -1};
int watchFds[2] = {-1, -1};
// Written to the watchdog's pipe when the quit is done.
constexpr char kQuitDone = 0;

extern "C" void onSignal(int signal) {
    int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] auto woken = ::write(wakeFds[1], &byte, 1);
    if (watchFds[1] >= 0) [[maybe_unused]] auto watched = ::write(watchFds[1], &byte, 1);
    errno = saved;
}

void setHandler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

#ifdef KELTO_THREAD_SANITIZER
// ThreadSanitizer runs a handler only when its thread next calls into the C library, which a
// thread held in the kernel (on a file that never answers) never does. There the window's
// thread leaves the signals to the others, the watchdog's among them, which wait in calls the
// sanitizer knows. Not in other builds: the programs started from here would inherit them
// blocked.
void blockOnThisThread(int how) {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kSignals) sigaddset(&set, signal);
    pthread_sigmask(how, &set, nullptr);
}
#endif

// Ends the process at once, as _exit does.
[[noreturn]] void endNow(int status) {
#ifdef KELTO_THREAD_SANITIZER
    // ThreadSanitizer's _exit reports the threads it leaves unjoined as leaks: here they are
    // ended mid-work on purpose (the held one, the recorder's, which the last words stopped).
    ::syscall(SYS_exit_group, status);
#endif
    ::_exit(status);
}

// The next byte from the watchdog's pipe by `deadline` (none: wait for ever); none when the
// deadline came first.
std::optional<char> nextByte(std::optional<std::chrono::steady_clock::time_point> deadline) {
    for (;;) {
        int timeout = -1;
        if (deadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                *deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            timeout = static_cast<int>(left.count());
        }
        pollfd readable{watchFds[0], POLLIN, 0};
        if (::poll(&readable, 1, timeout) <= 0) continue;  // a signal, or the time to look again
        char byte;
        if (::read(watchFds[0], &byte, 1) == 1) return byte;
    }
}

// Waits for a signal, then for the quit to be done within `grace`; ends the process when it is
// not, after the last words `lastWordsNow` gives.
void watchQuit(std::chrono::milliseconds grace,
               const std::function<QuitSignals::LastWords()>& lastWordsNow) {
    const auto signal = nextByte(std::nullopt);
    if (!signal || *signal == kQuitDone) return;
    const auto deadline = std::chrono::steady_clock::now() + grace;
    for (;;) {
        const auto next = nextByte(deadline);
        if (!next) break;
        if (*next == kQuitDone) return;
    }
    // On a thread of their own, the log too (its sink may be held by the window's
    // thread): whatever holds them, the process ends in time.
    QuitSignals::LastWords lastWords = lastWordsNow();
    struct Said {
        std::mutex mutex;
        std::condition_variable done;
        bool said = false;
    };
    auto said = std::make_shared<Said>();
    const auto by = std::chrono::steady_clock::now() + QuitSignals::kLastWords;
    std::thread([lastWords = std::move(lastWords), said, by, grace] {
        log("app")->error("Kelto did not quit within {} ms of the signal; it ends now",
                          static_cast<long long>(grace.count()));
        if (lastWords) lastWords(by);
        log("app")->flush();
        std::lock_guard lock(said->mutex);
        said->said = true;
        said->done.notify_all();
    }).detach();
    {
        std::unique_lock lock(said->mutex);
        said->done.wait_until(lock, by + QuitSignals::kLastWordsAfterDeadline,
                              [&] { return said->said; });
    }
    endNow(128 + *signal);
}

}  // namespace

struct QuitSignals::Watch {
    std::mutex mutex;
    LastWords lastWords;
};

QuitSignals::QuitSignals(QObject* parent, std::chrono::milliseconds grace)
    : QObject(parent), watch_(std::make_shared<Watch>()) {
    if (::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        log("app")->error("Signals cannot end the program cleanly: no pipe");
        return;
    }
    notifier_ = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::received);
    if (::pipe2(watchFds, O_CLOEXEC | O_NONBLOCK) == 0) {
        watchdog_ = std::thread([grace, watch = watch_] {
            watchQuit(grace, [&] {
                std::lock_guard lock(watch->mutex);
                return watch->lastWords;
            });
        });
    } else {
        log("app")->error("No watchdog ends the program when its quit is held: no pipe");
    }
    setHandler(onSignal);
#ifdef KELTO_THREAD_SANITIZER
    blockOnThisThread(SIG_BLOCK);
#endif
}

QuitSignals::~QuitSignals() {
    if (!notifier_) return;
    setHandler(SIG_DFL);
#ifdef KELTO_THREAD_SANITIZER
    blockOnThisThread(SIG_UNBLOCK);
#endif
    if (watchdog_.joinable()) {
        const char done = kQuitDone;
        [[maybe_unused]] auto written = ::write(watchFds[1], &done, 1);
        watchdog_.join();
        ::close(watchFds[0]);
        ::close(watchFds[1]);
        watchFds[0] = watchFds[1] = -1;
    }
    ::close(wakeFds[0]);
    ::close(wakeFds[1]);
    wakeFds[0] = wakeFds[1] = -1;
}

void QuitSignals::setLastWords(LastWords lastWords) {
    std::lock_guard lock(watch_->mutex);
    watch_->lastWords = std::move(lastWords);
}

void QuitSignals::received() {
    char buffer[16];
    while (::read(wakeFds[0], buffer, sizeof buffer) > 0) {
    }
    setHandler(SIG_DFL);
    QCoreApplication::quit();
}

}  // namespace kelto
