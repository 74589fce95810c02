#include "VersionComparison.h"

#include <vector>

namespace corvane::updater
{
namespace
{
    std::vector<juce::int64> versionNumbers(const juce::String& text)
    {
        auto version = text.trim();
        if (version.startsWithIgnoreCase("v"))
            version = version.substring(1).trim();

        // Empty pieces count too, so "1..2" reads as 1, 0, 2.
        juce::StringArray pieces;
        pieces.addTokens(version, ".-", {});

        // Each piece counts for its leading digits ("0beta" is 0, "rc" is 0), capped to fit.
        std::vector<juce::int64> numbers;
        for (const auto& piece : pieces)
            numbers.push_back(piece.initialSectionContainingOnly("0123456789").substring(0, 18).getLargeIntValue());

        while (numbers.size() < 3)
            numbers.push_back(0);

        return numbers;
    }
} // namespace

bool isNewerVersion(const juce::String& candidate, const juce::String& current)
{
    const auto a = versionNumbers(candidate);
    const auto b = versionNumbers(current);

    // Only the positions both texts have are compared, so 1.0.0.1 is no newer than 1.0.0.
    const auto positions = std::min(a.size(), b.size());
    for (size_t i = 0; i < positions; ++i)
        if (a[i] != b[i])
            return a[i] > b[i];

    return false;
}

} // namespace corvane::updater
