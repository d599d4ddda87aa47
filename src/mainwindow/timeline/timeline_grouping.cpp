#include "mainwindow/timeline/timeline_grouping.h"

namespace kelto {

std::string title(TimelineGrouping grouping) {
    return grouping == TimelineGrouping::byApp ? "By App" : "Chronological";
}

}  // namespace kelto
