#include <gtest/gtest.h>

#include <stdexcept>

#include "tracking/context_provider_registry.h"
#include "tracking/project_root_resolver.h"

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
        if (throws_) throw std::runtime_error("unreadable");
        return answer_;
    }

private:
    std::string prefix_;
    std::optional<ActivityContext> answer_;
    bool throws_;
};

TEST(ContextProviderRegistry, TheFirstProviderThatClaimsAnAppServesIt) {
    ContextProviderRegistry registry{{
        std::make_shared<StubProvider>("org.browser", std::nullopt),
        std::make_shared<StubProvider>("org.broken", ActivityContext{}, true),
        std::make_shared<StubProvider>("org.", ActivityContext::title("specific")),
        std::make_shared<StubProvider>("", ActivityContext::title("generic")),
    }};
    auto ask = [&](std::string id) { return registry.context(AppIdentity{1, id, "App"}); };
    EXPECT_EQ(ask("org.editor"), ActivityContext::title("specific"));
    EXPECT_EQ(ask("com.other"), ActivityContext::title("generic"));
    EXPECT_EQ(ask("org.browser.beta"), std::nullopt);  // no fall-through
    EXPECT_EQ(ask("org.broken"), std::nullopt);
    EXPECT_EQ(ContextProviderRegistry{}.context(AppIdentity{1, "any", "Any"}), std::nullopt);
}

TEST(ContextProviderRegistry, StandardRegistryCopiesCheaply) {
    ProjectRootResolver roots("/home/me");
    auto registry = ContextProviderRegistry::standard(ContextOptions{}, roots);
    ContextProviderRegistry copy = registry;
    EXPECT_EQ(copy.providers.size(), registry.providers.size());
    EXPECT_EQ(copy.context(AppIdentity{7, "org.example", "Example"}), std::nullopt);
}

}  // namespace
}  // namespace kelto
