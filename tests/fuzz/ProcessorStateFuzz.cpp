// Any bytes as a host's saved state: restoring must never crash, and every parameter must end
// in its range with a finite value, whatever the blob held.

#include <cmath>
#include <cstdint>

#include "PluginProcessor.h"

namespace
{
void require(bool condition)
{
    if (! condition)
        __builtin_trap();
}

struct Fixture
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    std::unique_ptr<VexilAudioProcessor> processor = std::make_unique<VexilAudioProcessor>(); // about 54 MiB
    juce::MemoryBlock defaults;

    Fixture() { processor->getStateInformation(defaults); }
};

Fixture* fixture = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fixture = new Fixture(); // lives for the whole run; one processor is far cheaper than one per input
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& processor = *fixture->processor;
    // Every input starts from the same state, so a finding reproduces from its bytes alone.
    processor.setStateInformation(fixture->defaults.getData(), (int) fixture->defaults.getSize());
    processor.setStateInformation(data, (int) size);

    for (auto* param : processor.getParameters())
    {
        const float normalised = param->getValue();
        require(normalised >= 0.0f && normalised <= 1.0f);
        const auto& id = dynamic_cast<juce::AudioProcessorParameterWithID&>(*param).getParameterID();
        require(std::isfinite(processor.getParameterValue(id)));
    }

    juce::MemoryBlock saved;
    processor.getStateInformation(saved);
    require(saved.getSize() > 8);
    return 0;
}
