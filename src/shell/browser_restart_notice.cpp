#include "shell/browser_restart_notice.h"

#include "shell/kit/localization.h"

namespace kelto {
namespace {

// First-strong isolates: a name written right to left, or with controls of its own, cannot
// reorder the sentence around it.
QString isolated(const std::string& name) {
    return QChar(0x2068) + QString::fromStdString(name) + QChar(0x2069);
}

}  // namespace

QString browserRestartNotice(const std::vector<std::string>& browsers) {
    if (browsers.empty()) return {};
    if (browsers.size() == 1) {
        return kit::L("Web pages of %@ are recorded after it is restarted once.",
                      isolated(browsers.front()));
    }
    QString names;
    for (const auto& browser : browsers) {
        if (!names.isEmpty()) names += QStringLiteral(", ");
        names += isolated(browser);
    }
    return kit::L("Web pages of %@ are recorded after they are restarted once.", names);
}

}  // namespace kelto
