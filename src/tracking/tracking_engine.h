#pragma once

#include "tracking/segment_builder.h"

namespace kelto {

class TrackingEngine {
public:
    // Fixed at construction; preferences are read once at start-up.
    struct Configuration {
        // Interval of the sampling timer, in seconds.
        double samplingInterval = 2.0;
        // Seconds without input from which nothing is recorded.
        double idleThreshold = 300.0;
        SegmentBuilder::Configuration segments;
    };
};

}  // namespace kelto
