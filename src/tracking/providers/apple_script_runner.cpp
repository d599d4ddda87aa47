#include "tracking/providers/apple_script_runner.h"

#include <future>

namespace kelto {

AppleScriptRunner::AppleScriptRunner(std::shared_ptr<platform::AutomationScripts> system)
    : system_(std::move(system)), worker_([this] { work(); }) {}

AppleScriptRunner::~AppleScriptRunner() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

std::optional<std::string> AppleScriptRunner::string(const std::string& source) {
    std::packaged_task<std::optional<std::string>()> task([this, &source] { return run(source); });
    auto result = task.get_future();
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return std::nullopt;
        queue_.emplace_back([&task] { task(); });
    }
    wake_.notify_one();
    try {
        return result.get();
    } catch (...) {
        return std::nullopt;
    }
}

void AppleScriptRunner::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job();
    }
}

std::optional<std::string> AppleScriptRunner::run(const std::string& source) {
    auto it = scripts_.find(source);
    if (it == scripts_.end()) {
        auto compiled = system_->compile(source);
        if (!compiled) return std::nullopt;
        it = scripts_.emplace(source, std::move(compiled)).first;
    }
    return it->second->run();
}

}  // namespace kelto
