#include "ParameterHandOff.h"

#include <cmath>

ParameterHandOff::ParameterHandOff(const Parameters& params, const RawValues& raw)
    : parameters(params), rawValues(raw)
{
    startTimerHz(kAnnouncementsPerSecond);
}

ParameterHandOff::~ParameterHandOff()
{
    stopTimer();
}

void ParameterHandOff::setNormalised(int index, float normalised) noexcept
{
    auto& param = *parameters[(size_t) index];
    const float before = param.getValue();
    // The parameters are JUCE's plain float, bool and choice types: setValue only stores.
    param.setValue(normalised);
    if (param.getValue() == before)
        return;

    auto write = writes.fetch_add(1, std::memory_order_relaxed) + 1;
    if (write == 0)   // after 2^32 writes: 0 means "heard"
        write = writes.fetch_add(1, std::memory_order_relaxed) + 1;
    pending[(size_t) index].store(write, std::memory_order_release);
    anyPending.store(true, std::memory_order_release);
}

void ParameterHandOff::setPlain(int index, float plain) noexcept
{
    if (std::isfinite(plain))
        setNormalised(index, parameters[(size_t) index]->convertTo0to1(plain));
}

void ParameterHandOff::announce()
{
    // Every caller looks at every parameter itself, even while another thread is announcing: one
    // that returned on seeing the flag taken could let a host save state before the other thread
    // got to a parameter MIDI had set. Two threads may then tell the same value twice, which the
    // listeners take as one change.
    anyPending.exchange(false, std::memory_order_acq_rel);

    for (int i = 0; i < kNumParams; ++i)
    {
        auto write = pending[(size_t) i].load(std::memory_order_acquire);
        if (write == 0)
            continue;

        auto& param = *parameters[(size_t) i];
        param.sendValueChangedMessageToListeners(param.getValue());

        // The tree holds the value now, unless the parameter was set again meanwhile: the next
        // announcement covers that.
        if (! pending[(size_t) i].compare_exchange_strong(write, 0, std::memory_order_acq_rel))
            anyPending.store(true, std::memory_order_release);
    }
}
