/*
 * Checks the text built from a format key and its arguments. Each test fills an array of formatted
 * strings with the exact text expected, then compares each pair. The first test covers how %@ and
 * %lld are filled left to right. The second covers how each count picks the singular or plural
 * wording around it.
 */
#include <gtest/gtest.h>

#include "shell/kit/localization.h"

namespace kelto::kit {
namespace {

// Placeholders are filled in order and a mismatch in argument count is tolerated. For example "%@
// and %@" with the single argument "one" gives "one and %@". "%lld%% done" with 46 collapses the
// doubled percent to give "46% done". A key with no arguments keeps "%%" exactly as written.
TEST(LocalizationTest, FillsPlaceholdersInOrder) {
    struct Case {
        QString text;
        QString expected;
    };
    // Every entry is formatted while the array is built, before any expectation runs.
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
    // Each formatted text must equal its expected text exactly; a difference in any character,
    // such as the dash or the ellipsis, fails the case.
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

// A count of 1 turns the plural noun after it into the singular, and where the wording agrees with
// it, the verb and pronoun too ("are" becomes "is", "them" becomes "it"). Counts of 0 or 2 and
// more keep the key's plural wording. With two counts each noun follows its own: 5 and 1 give "5
// segments from 1 app".
TEST(LocalizationTest, CountsTakeTheirPluralForms) {
    struct Case {
        QString text;
        QString expected;
    };
    // 1234 is expected as "1,234", so counts are printed with a grouping separator. A text
    // argument such as "{0} 1h" is inserted unchanged.
    const Case cases[] = {
        {L("%lld active days", 1), "1 active day"},
        {L("%lld active days", 0), "0 active days"},
        {L("%lld active days", 2), "2 active days"},
        {L("%lld days", 1), "1 day"},
        {L("%lld days", 1234), "1,234 days"},
        {L("%lld segments from %lld apps", 5, 1), "5 segments from 1 app"},
        {L("%lld segments from %lld apps", 1, 3), "1 segment from 3 apps"},
        {L("%@ unassigned over %lld days", "{0} 1h", 1), "{0} 1h unassigned over 1 day"},
        {L("Deleted %lld segments.", 1), "Deleted 1 segment."},
        {L("Deleted %lld segments.", 0), "Deleted 0 segments."},
        {L("%lld seconds", 1), "1 second"},
        {L("Matches %lld segments, %@, in the last 30 days.", 1, "5m"),
         "Matches 1 segment, 5m, in the last 30 days."},
        {L("%lld recorded segments older than this are removed now. Daily totals are kept. This "
           "can't be undone.",
           1),
         "1 recorded segment older than this is removed now. Daily totals are kept. This can't "
         "be undone."},
        {L("The rule \u201C%@\u201D of \u201C%@\u201D could not be decided on %lld segments: its "
           "pattern takes too long on them.",
           "R", "P", 1),
         "The rule \u201CR\u201D of \u201CP\u201D could not be decided on 1 segment: its pattern "
         "takes too long on it."},
        // Arguments that do not fit the text are filled in as ever.
        {L("%lld days", "many"), "many days"},
        {L("%lld segments from %lld apps", 1), "1 segments from %lld apps"},
    };
    // The last two cases show that a text argument for %lld is inserted as is. A missing second
    // count leaves "%lld apps" untouched and does not make the first noun singular.
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

}  // namespace
}  // namespace kelto::kit
