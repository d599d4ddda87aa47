#pragma once

// The tracking engine of the tracking tests with the menu bar's pieces around it: a clock the
// models share with the engine, a preference store, and helpers that store finished activity
// and hold the read threads up.

#include <QThreadPool>

#include <future>
#include <string>
#include <vector>

#include "menubar/model_clock.h"
#include "platform/fake/fake_user_defaults.h"
#include "tracking/engine_fixture.h"

namespace kelto::testing {

class MenuBarTest : public EngineTest {
protected:
    MenuBarTest() { reads.setMaxThreadCount(1); }

    void TearDown() override {
        releaseReads();
        reads.waitForDone();
        EngineTest::TearDown();
    }

    ModelClock modelClock() {
        return {[this] { return clock; }, [] { return kUTC; }};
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
    void holdReads() {
        release_ = std::promise<void>();
        reads.start([gate = release_.get_future().share()] { gate.wait(); });
        held_ = true;
    }
    void releaseReads() {
        if (!held_) return;
        held_ = false;
        release_.set_value();
    }
    // Lets the reads finish and delivers their results.
    void settleReads() {
        for (int round = 0; round < 5; ++round) {
            reads.waitForDone();
            QCoreApplication::processEvents();
        }
    }

    // The models' reads, on one thread so that a test can hold them up.
    QThreadPool reads;
    platform::FakeUserDefaults defaults;

private:
    std::promise<void> release_;
    bool held_ = false;
};

}  // namespace kelto::testing
