#pragma once

#include <stop_token>

namespace kelto {

// The program is quitting. Long work on other threads (walks over the history, maintenance,
// slow reads) checks this between its steps and ends early, so quitting never waits for it.
// Asked once, on the GUI thread, before the background threads are waited for; never undone
// while the program runs.
std::stop_token quitToken();
bool isQuitting();
void requestQuit();

// Tests that quit in turn start each with a program that is not quitting.
void resetQuitForTesting();

}  // namespace kelto
