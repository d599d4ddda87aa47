#include <gtest/gtest.h>

#include "shell/kit/localization.h"

namespace kelto::kit {
namespace {

TEST(LocalizationTest, FillsPlaceholdersInOrder) {
    struct Case {
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {L("Not tracking %@", "Mail"), "Not tracking Mail"},
        {L("%lld of %lld", 3, 10), "3 of 10"},
        {L("%@ — %lld min", std::string("Café"), std::int64_t{-5}), "Café — -5 min"},
        // Arguments are inserted as they are, never read as placeholders or Qt's %1.
        {L("Rename %@ to %@", "%@ %1", "b"), "Rename %@ %1 to b"},
        // A missing argument leaves its placeholder; surplus ones are ignored.
        {L("%@ and %@", "one"), "one and %@"},
        {L("Done", "unused"), "Done"},
        // Keys without arguments are shown as written, percent signs included.
        {L("100% of %%"), "100% of %%"},
        {L("%lld%% done", 46), "46% done"},
        {L("Ends at %@…", "17:00"), "Ends at 17:00…"},
        {L("%d stays %@", "x"), "%d stays x"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

}  // namespace
}  // namespace kelto::kit
