/*
 * Shortens text to a character limit, the trailing ellipsis included.
 */
#include "shell/kit/capped_text.h"

#include <algorithm>

namespace kelto::kit {

QString cappedText(const QString& text, qsizetype limit) {
    if (text.size() <= limit) return text;
    // Limit 5 on "abcdefg" keeps four characters plus "…".
    qsizetype cut = std::max<qsizetype>(limit - 1, 0);
    if (cut > 0 && text[cut - 1].isHighSurrogate()) --cut;
    return text.left(cut) + QChar(0x2026);
}

}  // namespace kelto::kit
