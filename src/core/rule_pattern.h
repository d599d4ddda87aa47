#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "core/regular_expression.h"

namespace kelto {

// A rule's pattern, compiled case-insensitively on first use. Compiling a long pattern can take
// a tenth of a second, so it happens where segments are matched (never where rules are loaded,
// which start-up does on the GUI thread), once, whichever thread asks first; copies of a rule set
// and the sets that follow it share it.
//
// A pattern whose search ran out of time is set aside for a while: it decides nothing, and no
// time goes to it, until then.
class RulePattern {
public:
    using TimePoint = SearchClock::TimePoint;
    static constexpr std::chrono::minutes kSetAsideFor{5};

    explicit RulePattern(std::string text);
    RulePattern(const RulePattern&) = delete;
    RulePattern& operator=(const RulePattern&) = delete;

    const std::string& text() const { return text_; }
    // Longer than a pattern may be: it never compiles, and is not tried.
    bool isTooLong() const { return tooLong_; }
    // Whether `expression()` answers without compiling.
    bool isCompiled() const { return compiled_.load(std::memory_order_acquire); }
    // The compiled expression, or null when the pattern does not compile. The first call
    // compiles, bounded by the pattern's length, and makes its first search; calls from other
    // threads meanwhile wait for it.
    const RegularExpression* expression() const;

    bool isSetAside(TimePoint now) const;
    // Until `kSetAsideFor` after `now`.
    void setAside(TimePoint now) const;

private:
    std::string text_;
    bool tooLong_;
    mutable std::once_flag once_;
    mutable std::shared_ptr<const RegularExpression> expression_;
    mutable std::atomic<bool> compiled_{false};
    // The clock's count at which it may be tried again.
    mutable std::atomic<TimePoint::rep> setAsideUntil_;
};

}  // namespace kelto
