/*
 * Holds one process-wide stop source behind a mutex. quitToken and isQuitting read it, and
 * requestQuit signals it. The test reset replaces it with a fresh source, after which tokens
 * handed out earlier no longer see later requests.
 */
#include "core/quit_token.h"

#include <mutex>

namespace kelto {
namespace {

struct Quit {
    std::mutex mutex;
    std::stop_source source;
};

Quit& quit() {
    static Quit* state = new Quit;  // never destroyed: threads may ask while the process ends
    return *state;
}

}  // namespace

std::stop_token quitToken() {
    std::lock_guard lock(quit().mutex);
    return quit().source.get_token();
}

bool isQuitting() {
    return quitToken().stop_requested();
}

void requestQuit() {
    std::lock_guard lock(quit().mutex);
    quit().source.request_stop();
}

void resetQuitForTesting() {
    std::lock_guard lock(quit().mutex);
    quit().source = std::stop_source();
}

}  // namespace kelto
