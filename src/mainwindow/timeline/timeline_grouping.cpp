/*
 * Gives the localized picker title for a timeline grouping.
 */
#include "mainwindow/timeline/timeline_grouping.h"

#include "shell/kit/localization.h"

namespace kelto {

std::string title(TimelineGrouping grouping) {
    return kit::L(grouping == TimelineGrouping::byApp ? "By App" : "Chronological").toStdString();
}

}  // namespace kelto
