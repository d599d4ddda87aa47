#include "shell/quit_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "core/log.h"

namespace kelto {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
// A handler may only write to a pipe; the event loop reads the other end.
int wakeFds[2] = {-1, -1};

extern "C" void onSignal(int) {
    int saved = errno;
    char byte = 1;
    [[maybe_unused]] auto written = ::write(wakeFds[1], &byte, 1);
    errno = saved;
}

void setHandler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        log("app")->error("Signals cannot end the program cleanly: no pipe");
        return;
    }
    notifier_ = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::received);
    setHandler(onSignal);
}

QuitSignals::~QuitSignals() {
    if (!notifier_) return;
    setHandler(SIG_DFL);
    ::close(wakeFds[0]);
    ::close(wakeFds[1]);
    wakeFds[0] = wakeFds[1] = -1;
}

void QuitSignals::received() {
    char buffer[16];
    while (::read(wakeFds[0], buffer, sizeof buffer) > 0) {
    }
    setHandler(SIG_DFL);
    QCoreApplication::quit();
}

}  // namespace kelto
