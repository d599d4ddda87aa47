/*
 * Wraps text in a first-strong isolate and keeps the text's own direction controls balanced, so
 * none reaches past the wrapper. One pass tracks open embeddings and isolates on a stack, drops
 * unmatched isolate terminators, and closes whatever is still open before the final terminator.
 */
#include "shell/kit/bidi_isolate.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "shell/kit/capped_text.h"
#include "shell/kit/qt_text.h"

namespace kelto::kit {
namespace {

constexpr char16_t kLRE = 0x202A, kRLE = 0x202B, kPDF = 0x202C, kLRO = 0x202D, kRLO = 0x202E;
constexpr char16_t kLRI = 0x2066, kRLI = 0x2067, kFSI = 0x2068, kPDI = 0x2069;

}  // namespace

QString isolated(const QString& whole, qsizetype limit) {
    const QString text = limit >= 0 ? cappedText(whole, limit) : whole;
    QString out;
    out.reserve(text.size() + 4);
    out += QChar(kFSI);
    // What is open inside, innermost last: true for an isolate, false for an embedding or override.
    std::vector<bool> open;
    for (QChar c : text) {
        switch (c.unicode()) {
            case kLRE: case kRLE: case kLRO: case kRLO:
                open.push_back(false);
                break;
            case kPDF:
                // Closes only an embedding or override that is innermost; a PDF with nothing open,
                // or with an isolate innermost, stays in the text but changes nothing.
                if (!open.empty() && !open.back()) open.pop_back();
                break;
            case kLRI: case kRLI: case kFSI:
                open.push_back(true);
                break;
            case kPDI: {
                // Closes the innermost isolate and the embeddings inside it; none open: dropped.
                auto isolate = std::find(open.rbegin(), open.rend(), true);
                if (isolate == open.rend()) continue;
                // Example: open [isolate, embedding, isolate, embedding] is cut from the second
                // isolate on, leaving [isolate, embedding].
                open.erase(std::prev(isolate.base()), open.end());
                break;
            }
            default:
                break;
        }
        out += c;
    }
    for (auto it = open.rbegin(); it != open.rend(); ++it) out += QChar(*it ? kPDI : kPDF);
    out += QChar(kPDI);
    return out;
}

QString isolated(std::string_view utf8, qsizetype limit) { return isolated(qtext(utf8), limit); }

}  // namespace kelto::kit
