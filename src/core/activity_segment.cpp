#include "core/activity_segment.h"

#include "core/day_key.h"

namespace kelto {

std::string ActivitySegment::dayKey() const { return DayKey::string(startedAt, tzOffset); }

void ActivitySegment::eraseContent() {
    contextType.reset();
    contextValue.reset();
    contextDomain.reset();
    contextRoot.reset();
    windowTitle.reset();
    // Another version's context type goes too.
    kept = {};
}

}  // namespace kelto
