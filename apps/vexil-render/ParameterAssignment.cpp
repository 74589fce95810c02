/*
 * Applies one "ID=VALUE" text to the processor, and for an unknown ID suggests the closest
 * existing ones. Errors return before the parameter is set; an out-of-range value is still applied
 * after clamping.
 */
#include "ParameterAssignment.h"

#include <algorithm>
#include <vector>

#include "NumberParsing.h"

namespace vexilrender
{
namespace
{
// Levenshtein distance kept in a single row: after round i, row[j] is the cost of turning the
// first i characters of a into the first j of b. "a_tme" against "a_time" gives 1, for one
// insertion.
int editDistance(const juce::String& a, const juce::String& b)
{
    const int n = a.length(), m = b.length();
    std::vector<int> row((size_t) m + 1);
    for (int j = 0; j <= m; ++j)
        row[(size_t) j] = j;
    for (int i = 1; i <= n; ++i)
    {
        // Holds the previous round's row[j - 1], which the loop has already overwritten by the
        // time it is needed.
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= m; ++j)
        {
            const int above = row[(size_t) j];
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            row[(size_t) j] = std::min({ above + 1, row[(size_t) j - 1] + 1, diagonal + cost });
            diagonal = above;
        }
    }
    return row[(size_t) m];
}
} // namespace

juce::StringArray nearestParameterIds(const VexilAudioProcessor& processor, const juce::String& id, int count)
{
    std::vector<std::pair<int, juce::String>> ranked;
    const auto wanted = id.toLowerCase();
    for (const auto* param : processor.getParameters())
        if (const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*>(param))
            ranked.emplace_back(editDistance(wanted, withId->getParameterID().toLowerCase()), withId->getParameterID());

    // Stable, so IDs at equal distance stay in the processor's parameter order.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });

    juce::StringArray result;
    for (const auto& entry : ranked)
    {
        if (result.size() >= count)
            break;
        result.add(entry.second);
    }
    return result;
}

juce::String applyAssignment(VexilAudioProcessor& processor, const juce::String& assignment, juce::String& warning)
{
    warning.clear();
    // Splits at the first "=" and trims both sides, so "a_time = 0.5" works.
    const auto id = assignment.upToFirstOccurrenceOf("=", false, false).trim();
    const auto valueText = assignment.fromFirstOccurrenceOf("=", false, false).trim();

    auto* param = processor.apvts.getParameter(id);
    if (param == nullptr)
        return "unknown parameter " + id.quoted() + "; nearest: "
             + nearestParameterIds(processor, id).joinIntoString(", ");

    const auto value = parseNumber(valueText);
    if (! value)
        return "value " + valueText.quoted() + " for " + id + " is not a number";

    const auto& range = param->getNormalisableRange();
    // Narrowed to float before the comparison, so a typed limit that a float cannot hold exactly
    // is not reported as clamped.
    const float plain = static_cast<float>(*value);
    const float clamped = juce::jlimit(range.start, range.end, plain);
    if (clamped != plain)
        warning = id + "=" + valueText + " is outside " + juce::String(range.start) + ".." + juce::String(range.end)
                + "; using " + juce::String(clamped);

    processor.setParameterValue(id, clamped);
    return {};
}

} // namespace vexilrender
