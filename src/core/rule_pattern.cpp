#include "core/rule_pattern.h"

#include <limits>

namespace kelto {

RulePattern::RulePattern(std::string text)
    : text_(std::move(text)),
      tooLong_(RegularExpression::isTooLong(text_)),
      setAsideUntil_(std::numeric_limits<TimePoint::rep>::min()) {
    if (tooLong_) compiled_.store(true, std::memory_order_release);
}

const RegularExpression* RulePattern::expression() const {
    if (tooLong_) return nullptr;
    std::call_once(once_, [this] {
        expression_ = RegularExpression::compile(text_, /*caseInsensitive=*/true);
        // What ICU sets up at a pattern's first search (its matcher, and data it loads on
        // first use) is paid here too, not by the first subject.
        if (expression_) expression_->search("", RegularExpression::kSearchBudget);
        compiled_.store(true, std::memory_order_release);
    });
    return expression_.get();
}

bool RulePattern::isSetAside(TimePoint now) const {
    return now.time_since_epoch().count() < setAsideUntil_.load(std::memory_order_relaxed);
}

void RulePattern::setAside(TimePoint now) const {
    const TimePoint until = now + kSetAsideFor;
    setAsideUntil_.store(until.time_since_epoch().count(), std::memory_order_relaxed);
}

}  // namespace kelto
