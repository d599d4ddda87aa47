#pragma once

#include <optional>
#include <string>

#include "core/date.h"
#include "tracking/activity_context.h"

namespace kelto {

// What one sampling pass saw: the frontmost app, what it showed, and when.
struct ActivitySnapshot {
    std::string appID;
    // None when the providers found nothing.
    std::optional<ActivityContext> context;
    // Start of the pass that made it.
    Date timestamp;

    // App id, context type and context value joined by U+001F. Equal keys continue one segment;
    // domain, root and window title do not count.
    std::string key() const;

    bool operator==(const ActivitySnapshot&) const = default;
};

}  // namespace kelto
