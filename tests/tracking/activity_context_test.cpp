#include <gtest/gtest.h>

#include "context_printer.h"

#include "tracking/activity_context.h"
#include "tracking/project_root_resolver.h"

namespace kelto {
namespace {

class ActivityContextTest : public ::testing::Test {
protected:
    std::vector<std::string> listed;
    ProjectRootResolver roots{
        "/home/me/",
        [this](const std::string& folder) -> std::optional<std::vector<std::string>> {
            listed.push_back(folder);
            if (folder == "/home/me/code/app") return std::vector<std::string>{".git"};
            return std::nullopt;
        },
        [](const std::string&) { return true; }};
    ContextOptions strip{true};
    ContextOptions keep{false};
};

TEST_F(ActivityContextTest, NonBlankAndTitle) {
    EXPECT_EQ(nonBlank("  Inbox \n"), "Inbox");
    EXPECT_EQ(nonBlank(" \t\n\u2028"), std::nullopt);
    EXPECT_EQ(nonBlank(""), std::nullopt);
    EXPECT_EQ(ActivityContext::title(std::nullopt), std::nullopt);
    EXPECT_EQ(ActivityContext::title(" \n"), std::nullopt);
    EXPECT_EQ(ActivityContext::title(" Inbox – Mail\n"),
              (ActivityContext{ContextType::title, "Inbox – Mail", std::nullopt, std::nullopt,
                               "Inbox – Mail"}));
}

TEST_F(ActivityContextTest, Url) {
    EXPECT_EQ(ActivityContext::url("HTTPS://www.Example.com/a?q=1#f", " Page ", strip),
              (ActivityContext{ContextType::url, "https://www.example.com/a", "example.com",
                               std::nullopt, " Page "}));
    EXPECT_EQ(ActivityContext::url("https://example.com/a?q=1#f", std::nullopt, keep)->value,
              "https://example.com/a?q=1#f");
    EXPECT_EQ(ActivityContext::url("not a url", "T", strip), std::nullopt);
}

TEST_F(ActivityContextTest, PathIsPortableWithItsRoot) {
    auto file =
        ActivityContext::path("/home/me/code/app/src/main.c", false, "main.c", std::nullopt, roots);
    EXPECT_EQ(file, (ActivityContext{ContextType::file, "~/code/app/src/main.c", std::nullopt,
                                     "~/code/app", "main.c"}));
    auto folder = ActivityContext::path("/home/me/", true, std::nullopt, std::nullopt, roots);
    EXPECT_EQ(folder.type, ContextType::folder);
    EXPECT_EQ(folder.value, "~");
    EXPECT_EQ(folder.root, std::nullopt);
    // A given root is used as it is, without a look-up.
    listed.clear();
    auto given = ActivityContext::path("/srv/x/y.txt", false, std::nullopt, "/srv/x", roots);
    EXPECT_EQ(given.root, "/srv/x");
    EXPECT_TRUE(listed.empty());
    // A remote terminal's path is kept as text, with no root.
    auto remote = ActivityContext::path("~bob/src", true, std::nullopt, std::nullopt, roots);
    EXPECT_EQ(remote.value, "~bob/src");
    EXPECT_EQ(remote.root, std::nullopt);
}

TEST_F(ActivityContextTest, Document) {
    struct Case {
        const char* raw;
        std::optional<ContextType> type;
        std::optional<std::string> value;
        std::optional<std::string> root;
    } cases[] = {
        {"file:///home/me/code/app/src/My%20File.c", ContextType::file, "~/code/app/src/My File.c",
         "~/code/app"},
        {"file:///home/me/code/app/", ContextType::folder, "~/code/app", "~/code/app"},
        {"FILE://localhost/home/me/R%C3%A9sum%C3%A9.pdf", ContextType::file, "~/Résumé.pdf",
         std::nullopt},
        {"file:/tmp/a.txt?x=1#y", ContextType::file, "/tmp/a.txt", std::nullopt},
        {"https://example.com/doc?id=7", ContextType::url, "https://example.com/doc", std::nullopt},
        {"file:///tmp/a%00b", std::nullopt, std::nullopt, std::nullopt},
        {"file:///tmp/%FF", std::nullopt, std::nullopt, std::nullopt},
        {"file:///tmp/%zz", std::nullopt, std::nullopt, std::nullopt},
        {"file:///tmp/a b", std::nullopt, std::nullopt, std::nullopt},
        {"file://host", std::nullopt, std::nullopt, std::nullopt},
        {"not a url", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto context = ActivityContext::document(c.raw, "T", strip, roots);
        ASSERT_EQ(context.has_value(), c.type.has_value()) << c.raw;
        if (!context) continue;
        EXPECT_EQ(context->type, c.type) << c.raw;
        EXPECT_EQ(context->value, c.value) << c.raw;
        EXPECT_EQ(context->root, c.root) << c.raw;
        EXPECT_EQ(context->windowTitle, "T") << c.raw;
    }
}

}  // namespace
}  // namespace kelto
