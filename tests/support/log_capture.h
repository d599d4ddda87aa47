#pragma once

#include <spdlog/sinks/ostream_sink.h>

#include <memory>
#include <sstream>
#include <string>

#include "core/log.h"

namespace kelto::testing {

// Collects the messages of one logger while it exists.
class LogCapture {
public:
    explicit LogCapture(const std::string& category) : logger_(kelto::log(category)) {
        logger_->sinks().push_back(std::make_shared<spdlog::sinks::ostream_sink_mt>(text_));
    }
    ~LogCapture() { logger_->sinks().pop_back(); }
    std::string text() const { return text_.str(); }
    // How often the text occurs.
    int occurrences(const std::string& needle) const {
        std::string all = text();
        int n = 0;
        for (auto at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1)) {
            ++n;
        }
        return n;
    }

private:
    std::ostringstream text_;
    std::shared_ptr<spdlog::logger> logger_;
};

}  // namespace kelto::testing
