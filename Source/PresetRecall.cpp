// Preset recalls, from every path at once: the editor and the host on their threads, program
// changes on the audio thread. Each recall is applied whole and the one asked for last stays.
//
// A recall on another thread writes about 70 parameters one by one, telling the host of each;
// the audio thread cannot wait for it. So that thread posts its values first and counts itself in
// while it writes: a block that starts meanwhile plays the newest recall's values instead of a
// half-written mix. A program change on the audio thread writes at once (it never waits) and
// counts its writes in and out; a recall being written on another thread sees that and writes
// the newest of the two again, whole, before it counts itself out.

#include "PluginProcessor.h"

#include <thread>

using namespace vexildelay;

void VexilAudioProcessor::loadPresetByIndex(int index)
{
    auto& recall = recalls.slotToFill();
    if (! presetLibrary->getProgram(index, recall.values, &recall.fileName))
        return;

    recall.ticket = recallTickets.fetch_add(1, std::memory_order_acq_rel) + 1;
    programRecallsStarted.fetch_add(1, std::memory_order_acq_rel);
    applyPresetValues(recall.values);
    if (index < getNumPrograms())
        currentProgram.store(index, std::memory_order_relaxed);
    recall.program = index;
    recall.landed = currentPresetValues();
    playRecall(recall.ticket, recall.values);
    recalls.post();
    // After the post, so that a recall being written finds this one when it sees the count move.
    programRecallsEnded.fetch_add(1, std::memory_order_release);
}

void VexilAudioProcessor::applyPresetValues(const PresetValues& values)
{
    for (int i = 0; i < kNumPresetParams; ++i)
        handOff.setPlain(presetParameterIndex(i), values.plain[(size_t) i]);
}

void VexilAudioProcessor::playRecall(std::uint64_t ticket, const PresetValues& values) noexcept
{
    if (ticket <= playingTicket)
        return;
    playingTicket = ticket;
    playingValues = values;
}

void VexilAudioProcessor::readBlockValues()
{
    // A sequence check: a recall that began writing while the parameters were read shows as a
    // moved count afterwards.
    const auto started = recallWritesStarted.load(std::memory_order_acquire);
    const bool writing = recallsWriting.load(std::memory_order_acquire) != 0;
    for (int i = 0; i < ParamIds::kNumParams; ++i)
        blockValues[(size_t) i] = playable(i, handOff.read(i));
    std::atomic_thread_fence(std::memory_order_acquire);
    if (! writing && recallWritesStarted.load(std::memory_order_relaxed) == started)
        return;

    ProgramRecall request;
    if (recallRequests.take(request))
        playRecall(request.ticket, request.values);
    for (int i = 0; i < kNumPresetParams; ++i)
    {
        const float plain = playingValues.plain[(size_t) i];
        if (! std::isfinite(plain))
            continue;   // the parameter keeps its value, as a write would leave it
        // As the parameter will hold it: clamped to its range and on its step.
        const int index = presetParameterIndex(i);
        const auto& param = *parameters[(size_t) index];
        blockValues[(size_t) index] = param.convertFrom0to1(param.convertTo0to1(plain));
    }
}

void VexilAudioProcessor::writeRecall(const PresetValues& values, const std::function<void()>& whenItStays)
{
    const std::lock_guard<std::mutex> turn(recallTurn);

    auto& request = recallRequests.slotToFill();
    request.ticket = recallTickets.fetch_add(1, std::memory_order_acq_rel) + 1;
    request.values = values;
    const auto mine = request.ticket;
    recallRequests.post();
    recallsWriting.store(1, std::memory_order_seq_cst);
    recallWritesStarted.fetch_add(1, std::memory_order_seq_cst);

    auto newestTicket = mine;
    auto newest = values;
    auto programRecallsSeen = programRecallsEnded.load(std::memory_order_acquire);
    for (;;)
    {
        for (int i = 0; i < kNumPresetParams; ++i)
            setPlainValue(*parameters[(size_t) presetParameterIndex(i)], newest.plain[(size_t) i]);

        // A program change writing now is done within microseconds; its writes may have landed
        // among ours, so the newest recall is written once more, whole.
        while (programRecallsStarted.load(std::memory_order_acquire) != programRecallsEnded.load(std::memory_order_acquire))
            std::this_thread::yield();
        const auto ended = programRecallsEnded.load(std::memory_order_acquire);
        if (ended == programRecallsSeen)
            break;
        programRecallsSeen = ended;

        const juce::ScopedLock sl(sourceLock);
        takeProgramRecall(false);
        if (lastProgramRecall.ticket > newestTicket)
        {
            newestTicket = lastProgramRecall.ticket;
            newest = lastProgramRecall.values;
        }
    }

    if (newestTicket == mine)
    {
        whenItStays();
    }
    else
    {
        // A program change asked for later stays: its preset is the sound's source, with the
        // values it has now that it is written whole.
        const juce::ScopedLock sl(sourceLock);
        takeProgramRecall(false);
        adoptProgramRecall(currentPresetValues());
    }
    recallsWriting.store(0, std::memory_order_release);
}

void VexilAudioProcessor::takeProgramRecall(bool adopt)
{
    if (! recalls.take(lastProgramRecall))
        return;
    if (adopt)
        adoptProgramRecall(lastProgramRecall.landed);
}

void VexilAudioProcessor::adoptProgramRecall(const PresetValues& landed)
{
    source = sourceOfProgram(lastProgramRecall.program, lastProgramRecall.fileName);
    sourceValues = landed;
    modifiedBeforeRestore = false;
}

// Hosts call this from their UI or state-restore thread, possibly while audio runs.
void VexilAudioProcessor::setCurrentProgram(int index)
{
    if (juce::isPositiveAndBelow(index, getNumPrograms()))
        applyProgram(index);
}

void VexilAudioProcessor::recallProgram(int program)
{
    const int before = getCurrentProgram();
    if (applyProgram(program) && getCurrentProgram() != before)
        updateHostDisplay(ChangeDetails().withProgramChanged(true));
}

void VexilAudioProcessor::recallPreset(const PresetValues& values)
{
    writeRecall(values, [] {});
}

bool VexilAudioProcessor::applyProgram(int program)
{
    PresetValues values;
    PresetLibrary::FileName fileName {};
    if (! presetLibrary->getProgram(program, values, &fileName))
        return false;

    writeRecall(values, [&] {
        if (program < getNumPrograms())
            currentProgram.store(program, std::memory_order_relaxed);
        setPresetSource(sourceOfProgram(program, fileName));
    });
    return true;
}
