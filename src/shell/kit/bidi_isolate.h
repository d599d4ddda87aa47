#pragma once

#include <QString>

#include <string_view>

// Outside text (titles, addresses, paths, app, project and event names) joined with our own:
// its right-to-left letters and direction controls must not reorder the text around it, so that
// "Q3 " + U+202E + "gpj.exe report" never shows as a ".jpg" or turns our times round.
namespace kelto::kit {

// `text` in a first-strong isolate (U+2068 … U+2069). Direction controls inside stay inside: an
// isolate terminator without its opener is dropped (it would end ours early) and every
// embedding, override or isolate left open is closed before ours ends.
// With a `limit`, the text is first capped to that many characters (cappedText).
QString isolated(const QString& text, qsizetype limit = -1);
QString isolated(std::string_view utf8, qsizetype limit = -1);

// How much of one outside field a tooltip or accessible name joined with our text shows.
inline constexpr qsizetype kJoinedFieldLimit = 400;

}  // namespace kelto::kit
