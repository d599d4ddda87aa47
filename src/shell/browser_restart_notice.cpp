/*
 * Builds the localized notice naming the browsers that need one restart, choosing the singular or
 * the plural sentence by how many names there are.
 */
#include "shell/browser_restart_notice.h"

#include "shell/kit/bidi_isolate.h"
#include "shell/kit/localization.h"
#include "shell/kit/qt_text.h"

namespace kelto {

QString browserRestartNotice(const std::vector<std::string>& browsers) {
    if (browsers.empty()) return {};
    if (browsers.size() == 1) {
        return kit::L("Web pages of %@ are recorded after it is restarted once.",
                      kit::isolated(browsers.front()));
    }
    QString names;
    for (const auto& browser : browsers) {
        // Names are joined with a comma and a space, so "A" and "B" give "A, B", each name
        // isolated on its own.
        if (!names.isEmpty()) names += QStringLiteral(", ");
        names += kit::isolated(browser);
    }
    return kit::L("Web pages of %@ are recorded after they are restarted once.", names);
}

}  // namespace kelto
