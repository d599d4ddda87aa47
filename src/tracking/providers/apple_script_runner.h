#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/automation_scripts.h"

namespace kelto {

// Compiles each script text once and runs scripts one at a time on its own thread; callers
// wait for their turn.
class AppleScriptRunner {
public:
    explicit AppleScriptRunner(std::shared_ptr<platform::AutomationScripts> system);
    // Finishes the queued scripts first.
    ~AppleScriptRunner();
    AppleScriptRunner(const AppleScriptRunner&) = delete;
    AppleScriptRunner& operator=(const AppleScriptRunner&) = delete;

    // The script's result as text; none when it cannot be compiled or run or gives no text.
    // A text that fails to compile is tried again at the next call.
    std::optional<std::string> string(const std::string& source);

private:
    void work();
    std::optional<std::string> run(const std::string& source);

    std::shared_ptr<platform::AutomationScripts> system_;
    // Touched only on the worker thread.
    std::unordered_map<std::string, std::unique_ptr<platform::CompiledScript>> scripts_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace kelto
