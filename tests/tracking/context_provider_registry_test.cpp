#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "fake_window.h"
#include "tracking/context_provider_registry.h"

namespace kelto {
namespace {

class StubProvider : public ContextProvider {
public:
    StubProvider(std::string prefix, std::optional<ActivityContext> answer, bool throws = false)
        : prefix_(std::move(prefix)), answer_(std::move(answer)), throws_(throws) {}
    bool canHandle(std::string_view bundleID) const override {
        return bundleID.starts_with(prefix_);
    }
    std::optional<ActivityContext> context(const AppIdentity&) const override {
        ++asked;
        if (throws_) throw std::runtime_error("unreadable");
        return answer_;
    }
    mutable std::atomic<int> asked{0};

private:
    std::string prefix_;
    std::optional<ActivityContext> answer_;
    bool throws_;
};

struct RegistryTest : ::testing::Test {
    FakeWindow fake;
    std::shared_ptr<StubProvider> generic =
        std::make_shared<StubProvider>("", ActivityContext::title("generic"));
    ContextProviderRegistry registry{
        {
            std::make_shared<StubProvider>("org.browser", std::nullopt),
            std::make_shared<StubProvider>("org.broken", ActivityContext{}, true),
            std::make_shared<StubProvider>("org.", ActivityContext::title("specific")),
            generic,
        },
        fake.accessibility};

    std::optional<ActivityContext> ask(std::string id) { return registry.context(fake.app(id)); }
};

TEST_F(RegistryTest, TheFirstProviderThatClaimsAnAppServesIt) {
    EXPECT_EQ(ask("org.editor"), ActivityContext::title("specific"));
    EXPECT_EQ(ask("com.other"), ActivityContext::title("generic"));
    EXPECT_EQ(ask("org.browser.beta"), std::nullopt);  // no fall-through
    EXPECT_EQ(ask("org.broken"), std::nullopt);
    EXPECT_EQ(generic->asked, 1);
    registry.providers.clear();
    EXPECT_EQ(ask("any"), std::nullopt);
}

TEST_F(RegistryTest, WithoutTrustNoProviderIsAsked) {
    fake.accessibility->setTrusted(false);
    EXPECT_EQ(ask("org.editor"), std::nullopt);
    EXPECT_EQ(ask("com.other"), std::nullopt);
    EXPECT_EQ(generic->asked, 0);

    registry.accessibility = nullptr;
    fake.accessibility->setTrusted(true);
    EXPECT_EQ(ask("com.other"), std::nullopt);
}

}  // namespace
}  // namespace kelto
