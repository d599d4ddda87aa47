/*
 * Finds the ICU plural pattern for an English source text. Keys are the untranslated texts with
 * printf-style %@ and %lld placeholders. Values are ICU MessageFormat patterns whose argument
 * numbers follow the placeholders' order. Only texts that carry counts are listed.
 */
#include "shell/kit/counted_texts.h"

#include <unordered_map>

namespace kelto::kit {

// Argument n is the nth placeholder of any kind. In "%lld segments from %lld apps", argument 0 is
// the segment count and argument 1 the app count. Where a count only needs to be printed, "{n,
// number}" is used without a plural choice. In "Deleted %lld of %lld segments…", the total alone
// picks "segment" or "segments". The doubled apostrophe in "can''t" is ICU's escape for one
// literal quote. The map is a function-local static built once, on first call. Its keys and values
// point at string literals, so returned views stay valid for the whole program.
std::optional<std::string_view> countedPattern(std::string_view key) {
    // The English forms; a translation brings its own, with its language's categories.
    static const std::unordered_map<std::string_view, std::string_view> patterns{
        {"%@ unassigned over %lld days",
         "{0} unassigned over {1, plural, one {# day} other {# days}}"},
        {"%lld active days", "{0, plural, one {# active day} other {# active days}}"},
        {"%lld days", "{0, plural, one {# day} other {# days}}"},
        {"%lld minutes", "{0, plural, one {# minute} other {# minutes}}"},
        {"%lld seconds", "{0, plural, one {# second} other {# seconds}}"},
        {"%lld of these are currently in other projects. Rules higher in the order, and manual "
         "assignments, still take precedence.",
         "{0, plural, one {# of these is currently in another project} other {# of these are "
         "currently in other projects}}. Rules higher in the order, and manual assignments, "
         "still take precedence."},
        {"%lld recorded segments older than this are removed now. Daily totals are kept. This "
         "can't be undone.",
         "{0, plural, one {# recorded segment older than this is} other {# recorded segments "
         "older than this are}} removed now. Daily totals are kept. This can''t be undone."},
        {"%lld segments from %lld apps",
         "{0, plural, one {# segment} other {# segments}} from "
         "{1, plural, one {# app} other {# apps}}"},
        {"%lld recorded segments, %@ of activity, are erased.",
         "{0, plural, one {# recorded segment, {1} of activity, is} other {# recorded segments, "
         "{1} of activity, are}} erased."},
        {"Deleted %lld of %lld segments…",
         "Deleted {0, number} of {1, plural, one {# segment} other {# segments}}…"},
        {"Deleted %lld segments.", "Deleted {0, plural, one {# segment} other {# segments}}."},
        {"Finished the erasure you asked for: deleted %lld segments.",
         "Finished the erasure you asked for: deleted {0, plural, one {# segment} other {# "
         "segments}}."},
        {"Matches %lld segments, %@, in the last 30 days.",
         "Matches {0, plural, one {# segment} other {# segments}}, {1}, in the last 30 days."},
        {"Showing the most recent %lld matches. Narrow the search to see more.",
         "Showing the most recent {0, plural, one {match} other {# matches}}. Narrow the search "
         "to see more."},
        {"The rule \u201C%@\u201D of \u201C%@\u201D could not be decided on %lld segments: its "
         "pattern takes too long on them.",
         "The rule \u201C{0}\u201D of \u201C{1}\u201D could not be decided on {2, plural, one {# "
         "segment: its pattern takes too long on it} other {# segments: its pattern takes too "
         "long on them}}."},
        {"The rule \u201C%@\u201D of \u201C%@\u201D could not be decided on %lld segments: their "
         "text is too long for the pattern to search whole.",
         "The rule \u201C{0}\u201D of \u201C{1}\u201D could not be decided on {2, plural, one {# "
         "segment: its text is too long for the pattern to search whole} other {# segments: "
         "their text is too long for the pattern to search whole}}."},
        {"The rule \u201C%@\u201D of \u201C%@\u201D could not be decided on %lld segments: its "
         "pattern takes too long on %lld of them, and %lld have a text too long for it to search "
         "whole.",
         "The rule \u201C{0}\u201D of \u201C{1}\u201D could not be decided on {2, plural, one {# "
         "segment} other {# segments}}: its pattern takes too long on {3, number} of them, and "
         "{4, plural, one {# has a text} other {# have a text}} too long for it to search "
         "whole."},
        {"Those %lld segments kept their projects.",
         "{0, plural, one {That segment kept its project} other {Those segments kept their "
         "projects}}."},
        {"Those %lld segments were left with no project: the rule that gave them theirs no "
         "longer applies to them.",
         "{0, plural, one {That segment was left with no project: the rule that gave it its "
         "project no longer applies to it} other {Those segments were left with no project: the "
         "rule that gave them theirs no longer applies to them}}."},
        {"%lld of them kept their projects; %lld were left with no project, as the rule that "
         "gave them theirs no longer applies to them.",
         "{0, plural, one {# of them kept its project} other {# of them kept their projects}}; "
         "{1, plural, one {# was left with no project, as the rule that gave it its project no "
         "longer applies to it} other {# were left with no project, as the rule that gave them "
         "theirs no longer applies to them}}."},
        {"Time per project, %lld periods",
         "Time per project, {0, plural, one {# period} other {# periods}}"},
    };
    // Exact match: any difference in punctuation, the curly quotes or the ellipsis character finds
    // nothing.
    auto found = patterns.find(key);
    // Texts that carry no count have no entry and give nullopt.
    if (found == patterns.end()) return std::nullopt;
    return found->second;
}

}  // namespace kelto::kit
