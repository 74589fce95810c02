/*
 * Runs a two-channel tape echo one sample at a time. Process moves the delay time and smoothed
 * controls on, senses a mono input, adds the feedback, saturates the sum into the lines, and plays
 * the lines back through each channel's path. The knob setters only give the smoothers targets,
 * while loop entry and the switches take effect at once. Init comes first, since the filter
 * designs need the sample rate.
 */
#include "ReelioDelay.h"

namespace vexildelay
{
using namespace QueltCore_DSP;

void ReelioDelay::Init(float rate)
{
    sampleRate = rate;
    lines.Clear();
    path[0].Init(rate);
    path[1].Init(rate);
    recordSat.Reset();
    reverseRead[0].Restart();
    reverseRead[1].Restart();
    time.Init(rate, 0.4f * rate);

    feedback.Init(38.5f, 0.015f, rate);
    saturation.Init(0.0f, 0.02f, rate);
    tone.Init(35.0f, 0.02f, rate);
    wow.Init(0.0f, 0.03f, rate);
    flutter.Init(0.0f, 0.03f, rate);

    satCoeffs = tape::SatCoeffs {};
    control = tape::ControlClock {};
    monoSense.Init(rate);
    wowFlutter.Init(rate);
    pingPong = false;
    reverse = false;
    loopEntry = 1.0f;
    // Has to follow the path Init calls, which leave the tone filters at their own design; 35
    // matches the tone smoother's start.
    UpdateVariableFilter(35.0f);
}

void ReelioDelay::Reset()
{
    Forget();
    lines.Clear();
}

void ReelioDelay::Forget()
{
    lines.Forget();
    recordSat.Reset();
    reverseRead[0].Restart();
    reverseRead[1].Restart();
    ClearLoop();
}

// Mono sensing is left alone: it follows the input whether or not the tape is heard.
void ReelioDelay::ClearLoop()
{
    // The record stage is left alone: its input history holds the samples still in transit, and
    // clearing it would drop them.
    path[0].Reset();
    path[1].Reset();
    control = tape::ControlClock {};
}

void ReelioDelay::SetFeedback(float v) { feedback.target = Clamp01(v) * 110.0f; }
void ReelioDelay::SetLoopEntry(float g) { loopEntry = Clamp01(g); }
void ReelioDelay::SetModRate(float v) { wow.target = Clamp01(v) * 10.0f; }
void ReelioDelay::SetModDepth(float v) { flutter.target = Clamp01(v) * 10.0f; }
void ReelioDelay::SetSaturation(float v) { saturation.target = Clamp01(v) * 10.0f; }
// Inverted, as 0 is the open end of the tone curve: 0.65 gives 35, the value Init starts from.
void ReelioDelay::SetTone(float v) { tone.target = (1.0f - Clamp01(v)) * 100.0f; }

void ReelioDelay::SetReverse(bool on)
{
    // Only a change from off to on restarts the grains, so repeating the setting does not make
    // them jump.
    if (on && ! reverse)
    {
        reverseRead[0].Restart();
        reverseRead[1].Restart();
    }
    reverse = on;
}

void ReelioDelay::UpdateSatCoeffs(float amount) { satCoeffs = tape::SatCoeffsFor(amount); }

void ReelioDelay::UpdateVariableFilter(float value)
{
    toneGain = tape::ApplyToneCurve(value, sampleRate, path[0], path[1]);
}

void ReelioDelay::Process(float inL, float inR, float& outL, float& outR)
{
    time.Advance();
    const float now = time.Now();

    const float loopFeedback = feedback.Next();
    const float satAmount = saturation.Next();
    const float toneValue = tone.Next();
    const float wowAmount = wow.Next();
    const float flutterAmount = flutter.Next();

    if (control.Tick())
    {
        UpdateSatCoeffs(satAmount);
        UpdateVariableFilter(toneValue);
    }

    const float displacement = wowFlutter.Next(wowAmount, flutterAmount);
    const float gain = tape::FeedbackGain(loopFeedback) * loopEntry;
    float monoL, monoR;
    SenseMono(inL, inR, monoL, monoR);

    // The record head writes before the playback head reads, hence one extra sample of delay, and
    // what it writes comes the record stage's latency late, which the heads read that much sooner.
    const int p = pingPong ? 1 : 0;
    float recL, recR;
    // With ping-pong on, p is 1: the left head takes the right path's feedback and the right head
    // the left's.
    recordSat.Record(path[0], path[1], monoL + path[p].last * gain, monoR + path[1 - p].last * gain, satAmount,
                     satCoeffs, recL, recR);
    lines.PushRaw(recL, recR);

    // With the tape running steadily this is 0 + 1 - 4 = -3 samples.
    const float offset = displacement + 1.0f - static_cast<float>(tape::OversampledSaturator::kLatency);
    float y[2];
    for (int ch = 0; ch < 2; ++ch)
    {
        const Line& line = lines.channel[ch];
        const float head = reverse ? reverseRead[ch].Read(line, now, offset)
                                   : ReadHeads(line, time.Heads(), 1.0f, offset);
        y[ch] = path[ch].Play(head, toneValue, toneGain);
    }
    outL = y[0];
    outR = y[1];
}

} // namespace vexildelay
