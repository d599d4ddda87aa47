#pragma once

#include <QString>

namespace kelto::kit {

// At most `limit` characters of `text`: a longer text is cut and ends in "…" (never between the
// halves of a pair).
QString cappedText(const QString& text, qsizetype limit);

}  // namespace kelto::kit
