#pragma once

#include <optional>
#include <string>

#include "core/date.h"
#include "core/ignore_rule.h"

namespace kelto {

// What the tracking engine is doing; the menu bar owns the texts and symbols of each kind.
struct TrackingStatus {
    enum class Kind {
        // The frontmost app is never tracked, is this program, or matches an app ignore rule.
        ignoredApp,
        // What the app shows matches an ignore rule.
        ignoredContext,
        // A manual pause is in force.
        paused,
        // Work hours exclude the moment and no track-anyway period is in force.
        outsideWorkHours,
        // From construction until the first pass or event.
        starting,
        tracking,
        // The user has given no input for at least the idle threshold.
        idle,
        // The machine sleeps, the screen is locked or the session is switched away.
        suspended,
        // No frontmost app, or one without an app id.
        noFrontmostApp,
    };

    Kind kind = Kind::starting;
    // ignoredApp: the app's display name.
    std::optional<std::string> appName;
    // ignoredContext: the kind of the matching rule.
    std::optional<IgnoreKind> ignoreKind;
    // paused: the end of the pause; outsideWorkHours: the next start of work hours, none when
    // no window lies ahead.
    std::optional<Date> date;

    static TrackingStatus ignoredApp(std::string name) {
        return {Kind::ignoredApp, std::move(name), std::nullopt, std::nullopt};
    }
    static TrackingStatus ignoredContext(IgnoreKind kind) {
        return {Kind::ignoredContext, std::nullopt, kind, std::nullopt};
    }
    static TrackingStatus paused(Date until) {
        return {Kind::paused, std::nullopt, std::nullopt, until};
    }
    static TrackingStatus outsideWorkHours(std::optional<Date> nextStart) {
        return {Kind::outsideWorkHours, std::nullopt, std::nullopt, nextStart};
    }
    static TrackingStatus of(Kind kind) { return {kind, std::nullopt, std::nullopt, std::nullopt}; }

    bool operator==(const TrackingStatus&) const = default;
};

// The open segment as shown to the user.
struct CurrentActivity {
    std::string segmentID;
    std::string appID;
    // The app's display name, or its id when no name is known.
    std::string appName;
    std::optional<std::string> title;
    Date startedAt;

    bool operator==(const CurrentActivity&) const = default;
};

}  // namespace kelto
