/*
 * Captures a logger's formatted messages for a test. The constructor appends its own sink to the
 * named logger's sinks, and the destructor pops the last one, so captures on one logger must end
 * in reverse order of creation. The sink appends each message under base_sink's mutex, and `text`
 * copies it under that same lock.
 */
#pragma once

#include <spdlog/sinks/base_sink.h>

#include <memory>
#include <mutex>
#include <string>

#include "core/log.h"

namespace kelto::testing {

// Collects the messages of one logger while it exists.
class LogCapture {
public:
    explicit LogCapture(const std::string& category)
        : sink_(std::make_shared<Sink>()), logger_(kelto::log(category)) {
        logger_->sinks().push_back(sink_);
    }
    ~LogCapture() { logger_->sinks().pop_back(); }
    std::string text() const { return sink_->text(); }
    // How often the text occurs.
    int occurrences(const std::string& needle) const {
        std::string all = text();
        int n = 0;
        // Searching again from one past each match counts overlapping matches: "aa" in "aaa" is
        // found at 0 and 1, giving 2.
        for (auto at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1)) {
            ++n;
        }
        return n;
    }

private:
    // Read under the lock the logging threads write under.
    class Sink : public spdlog::sinks::base_sink<std::mutex> {
    public:
        std::string text() {
            std::lock_guard lock(mutex_);
            return text_;
        }

    protected:
        void sink_it_(const spdlog::details::log_msg& message) override {
            spdlog::memory_buf_t formatted;
            // Formatted with the sink's own formatter, so the captured text carries its pattern,
            // not just the bare message.
            formatter_->format(message, formatted);
            text_.append(formatted.data(), formatted.size());
        }
        void flush_() override {}

    private:
        std::string text_;
    };

    std::shared_ptr<Sink> sink_;
    std::shared_ptr<spdlog::logger> logger_;
};

}  // namespace kelto::testing
