#include <gtest/gtest.h>

#include "core/url_normalizer.h"

namespace kelto {
namespace {

struct UrlCase {
    const char* in;
    bool stripQuery;
    const char* url;     // nullptr: no result
    const char* domain;  // nullptr: no domain
};

TEST(URLNormalizer, CanonicalForms) {
    const UrlCase cases[] = {
        // http and https
        {"HTTP://User:Secret@WWW.Example.COM:80", true, "http://www.example.com/", "example.com"},
        {"HTTP://User:Secret@WWW.Example.COM:8080", true, "http://www.example.com:8080/",
         "example.com"},
        {"https://example.com:443/a", true, "https://example.com/a", "example.com"},
        {"http://example.com:443/a", true, "http://example.com:443/a", "example.com"},
        {"https://example.com:80/a", true, "https://example.com:80/a", "example.com"},
        {"http://example.com:080/", true, "http://example.com/", "example.com"},
        {"http://example.com:/x", true, "http://example.com/x", "example.com"},
        {"https://user@example.com/", true, "https://example.com/", "example.com"},
        {"https://a@b:c@example.com/", true, "https://example.com/", "example.com"},
        {"  \n https://example.com/Path \t\u2028", true, "https://example.com/Path", "example.com"},
        {"https://www.www.example.com/", true, "https://www.www.example.com/", "www.example.com"},
        {"https://wwwexample.com/", true, "https://wwwexample.com/", "wwwexample.com"},
        {"https://example.com/%7Euser/A%2fB", true, "https://example.com/%7Euser/A%2fB",
         "example.com"},
        {"http://ex%41mple.com/", true, "http://ex%41mple.com/", "ex%41mple.com"},
        {"https://BÜCHER.de/x", true, "https://bücher.de/x", "bücher.de"},
        // IPv6 and other IP literals
        {"http://[FE80::1]:8080/x", true, "http://[fe80::1]:8080/x", "[fe80::1]"},
        {"http://[::1]:80", true, "http://[::1]/", "[::1]"},
        {"http://[v1.x]/", true, "http://[v1.x]/", "[v1.x]"},
        {"http://192.168.0.1:8000/", true, "http://192.168.0.1:8000/", "192.168.0.1"},
        // query and fragment
        {"https://example.com/s?q=A&b=1#Top", true, "https://example.com/s", "example.com"},
        {"https://example.com/s?q=A&b=1#Top", false, "https://example.com/s?q=A&b=1#Top",
         "example.com"},
        {"https://example.com?q", false, "https://example.com/?q", "example.com"},
        {"https://example.com/?#", false, "https://example.com/?#", "example.com"},
        {"https://example.com#a?b", false, "https://example.com/#a?b", "example.com"},
        {"https://example.com/a@b:c", true, "https://example.com/a@b:c", "example.com"},
        // other schemes: scheme lower-cased, user information removed, nothing else changes
        {"FILE:///Users/Dev/A%20B.txt", true, "file:///Users/Dev/A%20B.txt", nullptr},
        {"about:blank", true, "about:blank", nullptr},
        {"Chrome://Settings/People?x#y", true, "chrome://Settings/People", nullptr},
        {"chrome://settings/?x#y", false, "chrome://settings/?x#y", nullptr},
        {"ftp://me:pw@Files.Example.COM:21/Pub", true, "ftp://Files.Example.COM:21/Pub", nullptr},
        {"ftp://Host:/", true, "ftp://Host:/", nullptr},
        {"mailto:Someone@Example.com?subject=Hi", false, "mailto:Someone@Example.com?subject=Hi",
         nullptr},
        {"localhost:8080/x", true, "localhost:8080/x", nullptr},
        // no result
        {"", true, nullptr, nullptr},
        {" \n\t ", true, nullptr, nullptr},
        {"example.com/path", true, nullptr, nullptr},
        {"//example.com/path", true, nullptr, nullptr},
        {"/relative/path", true, nullptr, nullptr},
        {":no-scheme", true, nullptr, nullptr},
        {"1http://example.com/", true, nullptr, nullptr},
        {"ht tp://example.com/", true, nullptr, nullptr},
        {"http:/example.com/", true, nullptr, nullptr},
        {"http:example.com", true, nullptr, nullptr},
        {"http://", true, nullptr, nullptr},
        {"http://user@:80/", true, nullptr, nullptr},
        {"https:///path", true, nullptr, nullptr},
        {"http://example.com/a b", true, nullptr, nullptr},
        {"http://exa mple.com/", true, nullptr, nullptr},
        {"http://example.com/\x01", true, nullptr, nullptr},
        {"http://example.com/\x7f", true, nullptr, nullptr},
        {"http://example.com/\u0085x", true, nullptr, nullptr},
        {"http://example.com/\xff", true, nullptr, nullptr},
        {"http://example.com:8x/", true, nullptr, nullptr},
        {"http://example.com:65536/", true, nullptr, nullptr},
        {"http://example.com:99999999999999999999999/", true, nullptr, nullptr},
        {"http://[::1/", true, nullptr, nullptr},
        {"http://[::1]x/", true, nullptr, nullptr},
        {"http://[example.com]/", true, nullptr, nullptr},
        {"http://exa<mple.com/", true, nullptr, nullptr},
        {"http://a]b/", true, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        auto r = URLNormalizer::normalize(c.in, c.stripQuery);
        if (!c.url) {
            EXPECT_EQ(r, std::nullopt) << c.in;
            continue;
        }
        ASSERT_TRUE(r) << c.in;
        EXPECT_EQ(r->url, c.url) << c.in;
        EXPECT_EQ(r->domain, c.domain ? std::optional<std::string>(c.domain) : std::nullopt)
            << c.in;
    }
}

TEST(URLNormalizer, LongAddressesAreHandledWhole) {
    std::string path(64 * 1024, 'a');
    auto r = URLNormalizer::normalize("https://Example.com/" + path + "?q=1", false);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->url, "https://example.com/" + path + "?q=1");

    std::string host(64 * 1024, 'b');
    EXPECT_EQ(URLNormalizer::normalize("http://" + host, true)->domain, host);
    EXPECT_EQ(URLNormalizer::normalize("http://" + std::string(64 * 1024, '@'), true),
              std::nullopt);
    EXPECT_EQ(URLNormalizer::normalize(std::string(64 * 1024, ':'), true), std::nullopt);
}

TEST(URLNormalizer, NormalFormIsStable) {
    for (const char* in : {"HTTP://u:p@WWW.A.com:80", "https://[::1]:8443/x?y#z", "File:///x"}) {
        auto once = URLNormalizer::normalize(in, false);
        ASSERT_TRUE(once) << in;
        EXPECT_EQ(URLNormalizer::normalize(once->url, false), once) << in;
    }
}

}  // namespace
}  // namespace kelto
