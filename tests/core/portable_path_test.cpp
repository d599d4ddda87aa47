/*
 * Checks PortablePath. standardize drops empty and "." segments, resolves "..", and removes the
 * trailing slash; portable writes an absolute path under the home folder with a leading "~";
 * absolute expands that "~" again.
 */
#include <gtest/gtest.h>

#include "core/portable_path.h"

namespace kelto {
namespace {

struct PathCase {
    const char* in;
    const char* out;
};

TEST(PortablePath, Standardize) {
    // A ".." with nothing left to remove is dropped, at the root or at the start of a relative
    // path; names such as "..." or "..b" are ordinary segments.
    const PathCase cases[] = {
        {"/a//b/./c/../", "/a/b"},
        {"a/../../b", "b"},
        {"", ""},
        {"/", "/"},
        {"//", "/"},
        {"./", ""},
        {"/..", "/"},
        {"../a", "a"},
        {"a/..", ""},
        {"a/../..", ""},
        {"/a/.../b", "/a/.../b"},
        {"/a/..b/.c", "/a/..b/.c"},
        {"~/x/../y", "~/y"},
        {"a/b/", "a/b"},
    };
    for (auto c : cases) EXPECT_EQ(PortablePath::standardize(c.in), c.out) << c.in;
}

TEST(PortablePath, PortableForm) {
    // Home must match whole segments, so "/Users/developer" is not under "/Users/dev". Relative
    // paths come back unchanged, while absolute ones are standardized.
    const PathCase underDev[] = {
        {"/Users/dev", "~"},
        {"/Users/dev/", "~"},
        {"/Users/dev//Code/./app/", "~/Code/app"},
        {"/Users/developer/x", "/Users/developer/x"},
        {"/Users/dev/../dev/x", "~/x"},
        {"/Users//dev/x", "~/x"},
        {"/tmp/../var/", "/var"},
        {"/", "/"},
        {"~/x", "~/x"},
        {"relative/x", "relative/x"},
        {"a/../..", "a/../.."},
        {"", ""},
    };
    for (auto c : underDev) EXPECT_EQ(PortablePath::portable(c.in, "/Users/dev"), c.out) << c.in;
    // The home folder itself may be written loosely.
    EXPECT_EQ(PortablePath::portable("/Users/dev/x", "/Users/dev/"), "~/x");
    EXPECT_EQ(PortablePath::portable("/Users/dev/x", "/Users/./dev"), "~/x");

    // A home at the root never produces "~".
    const PathCase underRoot[] = {{"/", "/"}, {"/a//b/", "/a/b"}, {"/..", "/"}};
    for (auto c : underRoot) EXPECT_EQ(PortablePath::portable(c.in, "/"), c.out) << c.in;
    EXPECT_EQ(PortablePath::portable("/a", "//"), "/a");
}

TEST(PortablePath, AbsoluteForm) {
    // Only "~" alone or followed by "/" expands, and paths without it are returned as given, not
    // standardized.
    const PathCase cases[] = {
        {"~", "/Users/dev"},
        {"~/", "/Users/dev"},
        {"~/Code/../Docs", "/Users/dev/Docs"},
        {"~/../..", "/"},
        {"~other/x", "~other/x"},
        {"/tmp/../x", "/tmp/../x"},
        {"relative", "relative"},
        {"", ""},
    };
    for (auto c : cases) EXPECT_EQ(PortablePath::absolute(c.in, "/Users/dev/"), c.out) << c.in;
    EXPECT_EQ(PortablePath::absolute("~/x", "/"), "/x");
    EXPECT_EQ(PortablePath::absolute("~", "/"), "/");
}

TEST(PortablePath, RoundTripsThroughHome) {
    // Already-standard absolute paths, inside or outside home, come back unchanged.
    for (const char* p : {"/Users/dev", "/Users/dev/a/b", "/opt/x", "/"}) {
        EXPECT_EQ(PortablePath::absolute(PortablePath::portable(p, "/Users/dev"), "/Users/dev"), p);
    }
}

}  // namespace
}  // namespace kelto
