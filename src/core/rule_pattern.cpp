#include "core/rule_pattern.h"

namespace kelto {

RulePattern::RulePattern(std::string text)
    : text_(std::move(text)), tooLong_(RegularExpression::isTooLong(text_)) {
    if (tooLong_) compiled_.store(true, std::memory_order_release);
}

const RegularExpression* RulePattern::expression() const {
    if (tooLong_) return nullptr;
    std::call_once(once_, [this] {
        expression_ = RegularExpression::compile(text_, /*caseInsensitive=*/true);
        compiled_.store(true, std::memory_order_release);
    });
    return expression_.get();
}

}  // namespace kelto
