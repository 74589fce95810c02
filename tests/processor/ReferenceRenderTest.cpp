#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "ReferenceRenders.h"

using namespace vexiltest::reference;

namespace
{
const Entry kEntries[] = {
#include "reference/ReferenceRenders.inc"
    { nullptr, 0, {} },
};

const Entry* findEntry(const std::string& key)
{
    for (const auto& e : kEntries)
        if (e.key != nullptr && key == e.key)
            return &e;
    return nullptr;
}

std::string keyOf(const Scenario& s, const VariantInfo& v) { return s.name + "@" + v.tag; }

// Float sums taken in another order may move a sample by a few units in the last place; anything
// beyond this is a change of sound.
constexpr float kTolerance = 1e-6f;

class ReferenceRender : public ::testing::TestWithParam<std::size_t>
{
};
} // namespace

// Identical samples; failing that (another compiler, or a sum reordered for speed), the summary
// within 1e-6, and the test says so.
TEST_P(ReferenceRender, MatchesTheReference)
{
    const Scenario& scenario = scenarios()[GetParam()];
    for (const auto& variant : kVariants)
    {
        if ((scenario.variants & variant.bit) == 0)
            continue;
        const auto key = keyOf(scenario, variant);
        SCOPED_TRACE(key);
        const Entry* entry = findEntry(key);
        ASSERT_NE(entry, nullptr) << "no reference for " << key << ": run scripts/make-reference-renders.sh";

        const Summary s = summarise(render(scenario, variant));
        if (s.hash == entry->hash)
            continue;

        const float* actual[4] = { s.meanMagnitude[0], s.meanMagnitude[1], s.sample[0], s.sample[1] };
        float worst = 0.0f;
        int worstAt = 0;
        for (int i = 0; i < 4 * kSegments; ++i)
        {
            const float d = std::fabs(actual[i / kSegments][i % kSegments] - entry->values[i]);
            if (! (d <= worst))
            {
                worst = d;
                worstAt = i;
            }
        }
        EXPECT_LE(worst, kTolerance) << "differs from the reference by " << worst << " in "
                                     << (worstAt < 2 * kSegments ? "the mean magnitude" : "the sample")
                                     << " of segment " << worstAt % kSegments << " of the "
                                     << ((worstAt / kSegments) % 2 == 0 ? "left" : "right") << " channel";
        std::printf("[ note ] %s is not bit-identical to the reference; its summary is within %g (largest %g)\n",
                    key.c_str(), (double) kTolerance, (double) worst);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ReferenceRender, ::testing::Range<std::size_t>(0, scenarios().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& param) {
                             std::string name = scenarios()[param.param].name;
                             for (auto& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

// Writes tests/reference/ReferenceRenders.inc anew from the code as it is (see
// scripts/make-reference-renders.sh); the path comes from VEXIL_REFERENCE_OUT.
TEST(ReferenceRenders, DISABLED_Regenerate)
{
    const char* path = std::getenv("VEXIL_REFERENCE_OUT");
    ASSERT_NE(path, nullptr) << "set VEXIL_REFERENCE_OUT to the file to write";
    std::ofstream file(path);
    ASSERT_TRUE(file.good());
    file << "// Written by scripts/make-reference-renders.sh: one line per render, the hash of its samples\n"
            "// and its summary (tests/processor/ReferenceRenders.h). Do not edit by hand.\n";
    for (const auto& scenario : scenarios())
        for (const auto& variant : kVariants)
            if ((scenario.variants & variant.bit) != 0)
                file << toEntry(keyOf(scenario, variant), summarise(render(scenario, variant))) << "\n";
    ASSERT_TRUE(file.good());
}
