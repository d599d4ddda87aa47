#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/fake/fake_automation_scripts.h"
#include "platform/linux/linux_automation_scripts.h"
#include "tracking/providers/apple_script_runner.h"
#include "tracking/providers/automation_access.h"

namespace kelto {
namespace {

using platform::AutomationScripts;
using platform::FakeAutomationScripts;

TEST(AutomationAccess, StatusCodesMapToPermissions) {
    const std::pair<int, AutomationPermission> cases[] = {
        {0, AutomationPermission::granted},           {-1743, AutomationPermission::denied},
        {-1744, AutomationPermission::notDetermined}, {-600, AutomationPermission::appNotRunning},
        {-1, AutomationPermission::unknown},          {1, AutomationPermission::unknown},
        {-1745, AutomationPermission::unknown},
    };
    for (auto [code, expected] : cases) {
        EXPECT_EQ(AutomationAccess::permission(code), expected) << code;
    }
}

struct AutomationAccessTest : ::testing::Test {
    std::shared_ptr<FakeAutomationScripts> system = std::make_shared<FakeAutomationScripts>();
    const Date start = dateFromSecondsSince1970(1'000'000);
    Date now = start;
    AutomationAccess access{system, [this] { return now; }};
};

TEST_F(AutomationAccessTest, ADeterminedStatusIsReusedForFifteenSeconds) {
    system->setPermission("com.apple.finder", AutomationScripts::kDenied);
    EXPECT_EQ(access.status("com.apple.finder"), AutomationPermission::denied);
    EXPECT_EQ(system->lastAsk(), false);

    system->setPermission("com.apple.finder", AutomationScripts::kGranted);
    now = start + 14.9;
    EXPECT_EQ(access.status("com.apple.finder"), AutomationPermission::denied);
    now = start - 100;  // a clock set back keeps the entry fresh
    EXPECT_EQ(access.status("com.apple.finder"), AutomationPermission::denied);
    EXPECT_EQ(system->permissionChecks("com.apple.finder"), 1);

    now = start + 15;
    EXPECT_EQ(access.status("com.apple.finder"), AutomationPermission::granted);
    EXPECT_EQ(system->permissionChecks("com.apple.finder"), 2);
    // Each target has its own entry.
    EXPECT_EQ(access.status("com.googlecode.iterm2"), AutomationPermission::appNotRunning);
    EXPECT_EQ(system->permissionChecks("com.googlecode.iterm2"), 1);
}

TEST_F(AutomationAccessTest, ARequestAsksAndReplacesTheCachedAnswer) {
    system->setPermission("com.apple.finder", AutomationScripts::kConsentRequired);
    EXPECT_EQ(access.status("com.apple.finder"), AutomationPermission::notDetermined);
    EXPECT_EQ(access.request("com.apple.finder"), AutomationPermission::granted);
    EXPECT_EQ(system->lastAsk(), true);
    EXPECT_EQ(access.status("com.apple.finder"), AutomationPermission::granted);
    EXPECT_EQ(system->permissionChecks("com.apple.finder"), 2);
}

TEST(AutomationAccess, OnThisDesktopNoTargetRunsAndNoScriptCompiles) {
    auto system = std::make_shared<platform::LinuxAutomationScripts>();
    AutomationAccess access(system);
    EXPECT_EQ(access.status("com.apple.finder"), AutomationPermission::appNotRunning);
    AppleScriptRunner runner(system);
    EXPECT_EQ(runner.string("return 1"), std::nullopt);
}

TEST(AppleScriptRunner, CompilesAGoodScriptOnceAndRetriesAFailedOne) {
    auto system = std::make_shared<FakeAutomationScripts>();
    system->setScript("good", "result");
    system->setScript("silent", std::nullopt);
    system->setScript("broken", "never", /*compiles=*/false);
    AppleScriptRunner runner(system);

    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(runner.string("good"), "result");
        EXPECT_EQ(runner.string("silent"), std::nullopt);
        EXPECT_EQ(runner.string("broken"), std::nullopt);
    }
    EXPECT_EQ(system->compiles("good"), 1);
    EXPECT_EQ(system->runs("good"), 3);
    EXPECT_EQ(system->compiles("silent"), 1);
    EXPECT_EQ(system->compiles("broken"), 3);

    // Once it compiles it is kept.
    system->setScript("broken", "fixed");
    EXPECT_EQ(runner.string("broken"), "fixed");
    EXPECT_EQ(runner.string("broken"), "fixed");
    EXPECT_EQ(system->compiles("broken"), 4);
}

TEST(AppleScriptRunner, CallersFromManyThreadsShareOneCompile) {
    auto system = std::make_shared<FakeAutomationScripts>();
    system->setScript("script", "ok");
    AppleScriptRunner runner(system);
    std::vector<std::thread> callers;
    std::atomic<int> answered{0};
    for (int i = 0; i < 8; ++i) {
        callers.emplace_back([&] {
            for (int j = 0; j < 20; ++j) {
                if (runner.string("script") == "ok") ++answered;
            }
        });
    }
    for (auto& t : callers) t.join();
    EXPECT_EQ(answered, 160);
    EXPECT_EQ(system->compiles("script"), 1);
}

}  // namespace
}  // namespace kelto
