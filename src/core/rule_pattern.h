#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/regular_expression.h"

namespace kelto {

// A rule's pattern, compiled case-insensitively on first use. Compiling a long pattern can take
// a tenth of a second, so it happens where segments are matched (never where rules are loaded,
// which start-up does on the GUI thread), once, whichever thread asks first; copies of a rule set
// and the sets that follow it share it.
//
// A text on which a search ran out of time is set aside: it is not searched again (the open
// segment is saved again and again, and a history repeats its titles), and stays undecided.
// Every other text is searched as usual, so one slow title changes no other title's decision.
class RulePattern {
public:
    // How many texts are remembered; the oldest makes room.
    static constexpr std::size_t kSetAsideTexts = 32;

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

    // Whether a search of `subject` ran out of time.
    bool isSetAside(std::string_view subject) const;
    void setAside(std::string_view subject) const;
    // How many searches of it ran out of time, in every thread.
    std::uint32_t timesSetAside() const { return setAsideCount_.load(std::memory_order_relaxed); }

    // The steps a walk over recorded activity gives each search of it: `kSlowWalkSteps` for a
    // pattern the rule editor calls too slow (RegularExpression::runsAway), each of whose runaway
    // searches would cost many times a whole search of a quick pattern, and
    // `RegularExpression::kSearchSteps` for any other. Counted in steps, so the same on any
    // machine; worked out at the first call, which may take a fraction of a second.
    static constexpr std::int32_t kSlowWalkSteps = 16;
    std::int32_t walkSteps() const;
    // The engine's steps walks have taken searching it, in every thread: what they spent on it.
    std::uint64_t walkStepsTaken() const { return walkStepsTaken_.load(std::memory_order_relaxed); }
    void addWalkSteps(std::int32_t steps) const {
        if (steps > 0) walkStepsTaken_.fetch_add(static_cast<std::uint64_t>(steps), std::memory_order_relaxed);
    }

    // Texts, by `textKey`, on which a walk's search ran out of `walkSteps()`: it would again, so
    // later walks take them as undecided without a search. At most kUndecidableTexts.
    static constexpr std::size_t kUndecidableTexts = std::size_t{1} << 17;
    bool isUndecidable(std::string_view text) const;
    // False when it was known already, or no more are kept.
    bool rememberUndecidable(std::uint64_t key) const;
    // A key of a text that stays the same from one run of the program to the next (stored with
    // an unfinished walk).
    static std::uint64_t textKey(std::string_view text);

private:
    static std::uint64_t keyOf(std::string_view subject);

    std::string text_;
    bool tooLong_;
    mutable std::once_flag once_;
    mutable std::shared_ptr<const RegularExpression> expression_;
    mutable std::atomic<bool> compiled_{false};
    // Hashes of the texts set aside (0: none), a ring; a collision at worst leaves a text
    // undecided.
    mutable std::array<std::atomic<std::uint64_t>, kSetAsideTexts> setAside_{};
    mutable std::atomic<std::uint32_t> setAsideCount_{0};
    mutable std::once_flag walkStepsOnce_;
    mutable std::int32_t walkSteps_ = RegularExpression::kSearchSteps;
    mutable std::atomic<std::uint64_t> walkStepsTaken_{0};
    mutable std::mutex undecidableMutex_;
    mutable std::unordered_set<std::uint64_t> undecidable_;
    // The size of `undecidable_`: most patterns have none, and ask without the lock.
    mutable std::atomic<std::size_t> undecidableCount_{0};
};

}  // namespace kelto
