// The five built-in sounds. Each starts from the record defaults; every value a sound depends
// on is set explicitly, even where it equals the default, so an entry reads completely.

#include "PresetManager.h"

namespace vexildelay
{
namespace
{
PresetData makePreset(const char* name, const char* description)
{
    PresetData p;
    p.name = name;
    p.description = description;
    return p;
}

std::vector<PresetData> makeFactoryPresets()
{
    std::vector<PresetData> list;

    auto clean = makePreset("Clean Digital Echo", "Crisp and rhythmic 1/4 note delay");
    clean.engineA.algo = 0;
    clean.engineA.time = 0.35f;
    clean.engineA.subdiv = 2;
    clean.engineA.feedback = 0.45f;
    clean.engineA.wet = 0.5f;
    clean.engineB.enabled = false;
    list.push_back(clean);

    auto tape = makePreset("Warm Vintage Tape", "Dual-head Space Echo emulation with wow and flutter");
    tape.engineA.algo = 3;
    tape.engineA.time = 0.4f;
    tape.engineA.subdiv = 2;
    tape.engineA.feedback = 0.5f;
    tape.engineA.subdiv_b = 3;
    tape.engineA.wet = 0.55f;
    tape.engineB.enabled = false;
    list.push_back(tape);

    auto bbd = makePreset("Analog BBD Warmth", "Dark analog bucket-brigade delay with clock wobble");
    bbd.engineA.algo = 1;
    bbd.engineA.time = 0.3f;
    bbd.engineA.subdiv = 2;
    bbd.engineA.feedback = 0.55f;
    bbd.engineA.wet = 0.5f;
    bbd.engineB.enabled = false;
    list.push_back(bbd);

    auto cloud = makePreset("Granular Cloud", "Shimmering micro-sound delay texture");
    cloud.engineA.algo = 4;
    cloud.engineA.time = 0.5f;
    cloud.engineA.feedback = 0.6f;
    cloud.engineA.wet = 0.6f;
    cloud.engineA.pitch = 0.5f;
    cloud.engineA.density = 0.75f;
    cloud.engineB.enabled = false;
    list.push_back(cloud);

    auto dual = makePreset("Parallel Stereo Dual", "Left Tape 1/4 note and Right BBD 1/8d note in parallel");
    dual.routing = 0;
    dual.engineA.algo = 2;
    dual.engineA.subdiv = 2;
    dual.engineA.feedback = 0.45f;
    dual.engineA.pan = 0.15f;
    dual.engineA.wet = 0.5f;
    dual.engineB.algo = 1;
    dual.engineB.subdiv = 3;
    dual.engineB.feedback = 0.5f;
    dual.engineB.pan = 0.85f;
    dual.engineB.wet = 0.5f;
    list.push_back(dual);

    return list;
}
} // namespace

const std::vector<PresetData>& PresetManager::getFactoryPresets()
{
    // Built on first use; C++ guarantees one construction even with concurrent first calls.
    static const std::vector<PresetData> presets = makeFactoryPresets();
    return presets;
}

} // namespace vexildelay
