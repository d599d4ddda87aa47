#include <gtest/gtest.h>

#include "shell/browser_restart_notice.h"

namespace kelto {
namespace {

TEST(BrowserRestartNotice, OneSentenceForAnyNumberOfBrowsersWithTheirNamesIsolated) {
    const struct {
        std::vector<std::string> browsers;
        const char* expected;
    } cases[] = {
        {{}, ""},
        {{"Chromium"}, "Web pages of \u2068Chromium\u2069 are recorded after it is restarted once."},
        {{"Chromium", "Brave"},
         "Web pages of \u2068Chromium\u2069, \u2068Brave\u2069 are recorded after they are "
         "restarted once."},
        // A name that reverses what follows it stays within its isolate, its override closed.
        {{"Q3 \u202Egpj.exe"},
         "Web pages of \u2068Q3 \u202Egpj.exe\u202C\u2069 are recorded after it is restarted once."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(browserRestartNotice(c.browsers).toStdString(), c.expected);
    }
}

}  // namespace
}  // namespace kelto
