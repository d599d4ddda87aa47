#include <gtest/gtest.h>

#include "mainwindow/projects/project_rule_actions.h"

namespace kelto {
namespace {

TEST(ProjectRuleActions, ReapplyStartsInWholeDaysBackFromTodaysStart) {
    // 2024-03-31 02:00 is skipped in Berlin: the week's days are not all 86 400 seconds.
    Calendar berlin("Europe/Berlin");
    Date now = dateFromSecondsSince1970(1712055600);  // 2024-04-02 13:00 CEST
    Date todaysStart = dateFromSecondsSince1970(1712008800);  // 2024-04-02 00:00 CEST
    struct Case {
        std::optional<int> days;
        std::optional<Date> start;
    } cases[] = {
        {7, todaysStart - 6 * 86400.0},
        {30, todaysStart - 29 * 86400.0},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(reapplyStart(c.days, now, berlin), c.start);
    // Six steps back cross the change: the start is 23:00 of 26 March, an hour before midnight.
    auto week = berlin.components(*reapplyStart(7, now, berlin));
    EXPECT_EQ(week.day, 26);
    EXPECT_EQ(week.hour, 23);
}

}  // namespace
}  // namespace kelto
