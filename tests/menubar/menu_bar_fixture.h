#pragma once

// The tracking engine of the tracking tests with the menu bar's pieces around it: a clock the
// models share with the engine, a preference store, and helpers that store finished activity
// and hold the read threads up.

#include <string>
#include <vector>

#include "shell/kit/environment.h"
#include "support/held_pool.h"
#include "platform/fake/fake_user_defaults.h"
#include "tracking/engine_fixture.h"

namespace kelto::testing {

class MenuBarTest : public EngineTest {
protected:
    void TearDown() override {
        reads.release();
        reads.waitForDone();
        EngineTest::TearDown();
    }

    // The engine's clock, UTC and the held read thread.
    kit::Environment modelClock() {
        return {[this] { return clock; }, [] { return kUTC; }, &reads};
    }

    // Finished segments of other apps, stored as the recorder would leave them.
    void store(const std::vector<ActivitySegment>& segments) {
        database->pool().write([&](db::Connection& c) {
            for (const auto& s : segments) db::insert(c, s);
        });
    }
    // `seconds` of `app` ending at the origin.
    static ActivitySegment earlier(std::string id, std::string app, double seconds) {
        return segment(std::move(id), std::move(app), secondsSince1970(kBase) - seconds - 60,
                       seconds);
    }

    // Occupies the one read thread until `releaseReads`.
    void holdReads() { reads.hold(); }
    void releaseReads() { reads.release(); }
    // Lets the reads finish and delivers their results.
    void settleReads() { reads.settle(); }

    // The models' reads, on one thread so that a test can hold them up.
    HeldPool reads;
    platform::FakeUserDefaults defaults;
};

}  // namespace kelto::testing
