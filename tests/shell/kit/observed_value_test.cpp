#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shell/kit/observed_value.h"

namespace kelto::kit {
namespace {

// A source whose deliveries the test makes by hand, in any order, for any key it started.
struct ManualSource {
    struct Started {
        std::function<void(std::string)> deliver;
        std::function<void(const std::string&)> fail;
        std::shared_ptr<int> running;
    };
    std::map<int, std::vector<Started>> started;

    ObservedValue<int, std::string>::Source source() {
        return [this](const int& key, auto deliver, auto fail) {
            auto running = std::make_shared<int>(key);
            started[key].push_back({deliver, fail, running});
            return std::shared_ptr<void>(running);
        };
    }
    bool isRunning(int key, std::size_t start = 0) const {
        return started.at(key).at(start).running.use_count() > 1;
    }
};

TEST(ObservedValueTest, OnlyTheCurrentKeysValuesArriveAndOldSourcesStop) {
    ManualSource source;
    std::vector<std::string> values;
    std::vector<std::string> errors;
    auto observed = std::make_unique<ObservedValue<int, std::string>>(
        source.source(), [&](std::string v) { values.push_back(v); },
        [&](const std::string& e) { errors.push_back(e); });

    EXPECT_TRUE(observed->setKey(1));
    EXPECT_FALSE(observed->setKey(1));  // the same key keeps its source
    EXPECT_EQ(source.started[1].size(), 1u);
    source.started[1][0].deliver("one");
    source.started[1][0].deliver("one again");  // a source may keep delivering
    EXPECT_TRUE(observed->setKey(2));
    EXPECT_FALSE(source.isRunning(1));
    // Late answers of the old key, values and errors alike, are dropped.
    source.started[1][0].deliver("late");
    source.started[1][0].fail("late error");
    source.started[2][0].deliver("two");
    EXPECT_EQ(values, (std::vector<std::string>{"one", "one again", "two"}));
    EXPECT_TRUE(errors.empty());

    // A restart with the same key is a new generation too.
    observed->restart(2);
    source.started[2][0].deliver("stale");
    source.started[2][1].fail("broken");
    EXPECT_EQ(errors, (std::vector<std::string>{"broken"}));

    // Stopped or gone: nothing arrives and the source is released.
    observed->stop();
    EXPECT_FALSE(observed->key());
    EXPECT_FALSE(source.isRunning(2, 1));
    source.started[2][1].deliver("after stop");
    observed->setKey(3);
    observed.reset();
    EXPECT_FALSE(source.isRunning(3));
    source.started[3][0].deliver("after the owner");
    EXPECT_EQ(values.back(), "two");
}

}  // namespace
}  // namespace kelto::kit
