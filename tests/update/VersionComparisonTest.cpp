#include <gtest/gtest.h>

#include "update/VexilUpdateChecker.h"

using corvane::updater::VexilUpdateChecker;

TEST(VersionComparison, ComparesTheNumbersBothVersionsHave)
{
    struct Case
    {
        const char* candidate;
        const char* current;
        bool newer;
    };

    const Case cases[] = {
        { "v1.1", "1.0.0", true },           // leading v dropped, missing patch counts 0
        { "V1.0.1", "1.0.0", true },
        { "  v 2.0  ", " 1.0.0 ", true },     // trimmed on both sides of the v
        { "2.0-beta", "1.9.9", true },        // "beta" is a piece worth 0
        { "1.0", "1.0.0", false },            // equal after padding
        { "1.0.0", "1.0.0", false },
        { "1.0.0.1", "1.0.0", false },        // only the positions both have are compared
        { "1.0.0.1", "1.0.0.0", true },
        { "1.0.0-2", "1.0.0", false },
        { "1.10.0", "1.9.0", true },          // numbers, not text
        { "1.2.0", "1.10.0", false },
        { "0.9.9", "1.0.0", false },
        { "1.0.0", "1.0.1", false },
        { "1..1", "1.0.0", true },            // an empty piece counts 0 and keeps its place
        { "2.0rc1", "1.9", true },            // a piece counts for its leading digits
        { "rc.5", "0.4", true },
        { "", "1.0.0", false },
        { "garbage", "1.0.0", false },
        { "1.0.0", "", true },
        { "99999999999999999999999.0", "1.0", true },   // absurdly long pieces do not wrap around
    };

    for (const auto& c : cases)
        EXPECT_EQ(VexilUpdateChecker::isNewerVersion(c.candidate, c.current), c.newer)
            << c.candidate << " against " << c.current;
}
