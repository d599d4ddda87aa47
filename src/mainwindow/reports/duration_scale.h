#pragma once

#include <QString>

namespace kelto {

// The unit of a chart's value axis: minutes while the tallest value is under two hours, hours
// from two hours on.
struct DurationScale {
    static constexpr double kHoursFrom = 7200;

    bool usesMinutes = true;

    // From the largest value the chart shows, in seconds.
    static DurationScale forMax(double maxSeconds) { return {!(maxSeconds >= kHoursFrom)}; }

    double divisor() const { return usesMinutes ? 60 : 3600; }
    // "Minutes" or "Hours", localized.
    QString label() const;

    bool operator==(const DurationScale&) const = default;
};

}  // namespace kelto
