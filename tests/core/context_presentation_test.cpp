/*
 * Tests the helpers that present a window's context. shortLabel picks a compact label for each
 * context type, and groupLabel shortens a folder under the home directory to a ~ form. canOpen and
 * openTitle decide whether an entry may be opened and how that is worded. open hands the entry to
 * an injected pair of callbacks, so the test records what would be opened or revealed without
 * starting a browser or file manager.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/context_presentation.h"

namespace kelto {
namespace {

TEST(ContextPresentation, ShortLabel) {
    using T = ContextType;
    // In every row the label is nullopt exactly when the value is. A url with a present but empty
    // domain still uses that domain, so about:blank gives an empty label rather than the full
    // value. Files and folders take their last path component, a trailing slash is dropped, and a
    // domain is ignored for them.
    const struct {
        std::optional<ContextType> type;
        std::optional<std::string_view> value;
        std::optional<std::string_view> domain;
        std::optional<std::string> label;
    } cases[] = {
        {T::url, "https://www.example.com/a", "example.com", "example.com"},
        {T::url, "https://www.example.com/a", std::nullopt, "https://www.example.com/a"},
        {T::url, "about:blank", "", ""},
        {T::file, "~/Projects/app/main.c", std::nullopt, "main.c"},
        {T::file, "~/Projects/app/main.c", "ignored.com", "main.c"},
        {T::folder, "~", std::nullopt, "~"},
        {T::folder, "~/Projects/app/", std::nullopt, "app"},
        {T::folder, "/", std::nullopt, "/"},
        {T::folder, "", std::nullopt, ""},
        {T::title, "Inbox - Mail / Work", "example.com", "Inbox - Mail / Work"},
        {T::none, "a/b", std::nullopt, "a/b"},
        {std::nullopt, "a/b", "example.com", "a/b"},
        {T::url, std::nullopt, "example.com", std::nullopt},
        {T::file, std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ContextPresentation::shortLabel(c.type, c.value, c.domain), c.label)
            << c.value.value_or("<none>");
    }
}

TEST(ContextPresentation, GroupLabel) {
    const std::string home = "/home/dev";
    // Without a folder the group is labelled Windows.
    EXPECT_EQ(ContextPresentation::groupLabel(std::nullopt, home), "Windows");
    EXPECT_EQ(ContextPresentation::groupLabel("/home/dev/Code/app", home), "~/Code/app");
    EXPECT_EQ(ContextPresentation::groupLabel("/home/dev", home), "~");
    // /home/developer starts with the text /home/dev but not at a separator, so it is not
    // shortened to ~.
    EXPECT_EQ(ContextPresentation::groupLabel("/home/developer/x", home), "/home/developer/x");
    EXPECT_EQ(ContextPresentation::groupLabel("~/Code", home), "~/Code");
    EXPECT_EQ(ContextPresentation::groupLabel("example.com", home), "example.com");
    // With home at the root, /etc stays absolute rather than becoming ~/etc or ~etc.
    EXPECT_EQ(ContextPresentation::groupLabel("/etc", "/"), "/etc");
}

TEST(ContextPresentation, OnlyWebAddressesAndPathsCanBeOpened) {
    using T = ContextType;
    const struct {
        std::optional<ContextType> type;
        std::string_view value;
        bool open;
    } cases[] = {
        {T::url, "https://example.com/a", true},      {T::url, "http://example.com", true},
        {T::url, "HTTP://example.com", false},        {T::url, "mailto:a@b.c", false},
        {T::url, "file:///etc/passwd", false},        {T::url, "javascript:alert(1)", false},
        {T::url, "http://exa mple", false},           {T::url, "example.com/x", false},
        {T::folder, "~/deleted/long/ago", true},      {T::file, "", true},
        {T::title, "https://example.com", false},     {T::none, "https://example.com", false},
        {std::nullopt, "https://example.com", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ContextPresentation::canOpen(c.type, c.value), c.open) << c.value;
    }
    EXPECT_EQ(ContextPresentation::openTitle(T::url), "Open in Browser");
    // Every type other than url gets the file manager title, including an empty optional.
    for (auto t : {std::optional<T>(T::file), std::optional<T>(T::title), std::optional<T>()}) {
        EXPECT_EQ(ContextPresentation::openTitle(t), "Show in File Manager");
    }
}

TEST(ContextPresentation, OpenRevealsPathsAndOpensOnlyWebAddresses) {
    using T = ContextType;
    std::vector<std::string> opened, revealed;
    // The open-url callback comes first and the reveal-path callback second; both lambdas capture
    // the vectors by reference, so calls are recorded in order.
    ContextPresentation::OpenActions actions{
        [&](const std::string& url) { opened.push_back(url); },
        [&](const std::string& path) { revealed.push_back(path); }};
    const std::string home = "/home/dev";
    ContextPresentation::open(T::url, "https://example.com/a?b", home, actions);
    ContextPresentation::open(T::url, "javascript:alert(1)", home, actions);
    ContextPresentation::open(T::url, "file:///etc/passwd", home, actions);
    ContextPresentation::open(T::file, "~/Code/app/run.sh", home, actions);
    ContextPresentation::open(T::folder, "~", home, actions);
    ContextPresentation::open(T::folder, "/srv/data/", home, actions);
    // A relative path, unlike one starting with ~ or /, reaches neither callback, and a title
    // never does.
    ContextPresentation::open(T::file, "relative/x", home, actions);
    ContextPresentation::open(T::title, "/etc", home, actions);
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/a?b"});
    // ~ expands to the home text itself and ~/... to home plus the rest; an absolute path passes
    // through unchanged, trailing slash included.
    EXPECT_EQ(revealed,
              (std::vector<std::string>{"/home/dev/Code/app/run.sh", "/home/dev", "/srv/data/"}));
}

}  // namespace
}  // namespace kelto
