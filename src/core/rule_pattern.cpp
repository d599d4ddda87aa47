#include "core/rule_pattern.h"

#include <algorithm>
#include <functional>

namespace kelto {

RulePattern::RulePattern(std::string text)
    : text_(std::move(text)), tooLong_(RegularExpression::isTooLong(text_)) {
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

std::uint64_t RulePattern::keyOf(std::string_view subject) {
    return std::max<std::uint64_t>(std::hash<std::string_view>{}(subject), 1);
}

bool RulePattern::isSetAside(std::string_view subject) const {
    // The usual case, a pattern that never ran out of time, costs one load.
    const std::uint32_t count = setAsideCount_.load(std::memory_order_relaxed);
    if (count == 0) return false;
    const std::uint64_t key = keyOf(subject);
    const std::size_t used = std::min<std::size_t>(count, kSetAsideTexts);
    for (std::size_t i = 0; i < used; ++i) {
        if (setAside_[i].load(std::memory_order_relaxed) == key) return true;
    }
    return false;
}

void RulePattern::setAside(std::string_view subject) const {
    const std::uint32_t slot = setAsideCount_.fetch_add(1, std::memory_order_relaxed);
    setAside_[slot % kSetAsideTexts].store(keyOf(subject), std::memory_order_relaxed);
}

std::int32_t RulePattern::walkSteps() const {
    std::call_once(walkStepsOnce_, [this] {
        const RegularExpression* compiled = expression();
        if (compiled && compiled->runsAway()) walkSteps_ = kSlowWalkSteps;
    });
    return walkSteps_;
}

bool RulePattern::isUndecidable(std::string_view text) const {
    if (undecidableCount_.load(std::memory_order_acquire) == 0) return false;
    const std::uint64_t key = textKey(text);
    std::scoped_lock lock(undecidableMutex_);
    return undecidable_.contains(key);
}

bool RulePattern::rememberUndecidable(std::uint64_t key) const {
    std::scoped_lock lock(undecidableMutex_);
    if (undecidable_.size() >= kUndecidableTexts || !undecidable_.insert(key).second) return false;
    undecidableCount_.store(undecidable_.size(), std::memory_order_release);
    return true;
}

std::uint64_t RulePattern::textKey(std::string_view text) {
    // FNV-1a: std::hash may differ from one build to the next.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

}  // namespace kelto
