// A JACK client that plays a click into the stand-alone application's inputs and records its
// output, to show that the application runs as a JACK client and processes sound:
//   vexil_jack_probe CLIENT EXPECTED_ECHO_SAMPLES
// It waits for CLIENT's ports (in_1, in_2, out_1), connects to them, sends one click and listens
// for 1.5 s. It passes when the click comes back with an echo EXPECTED_ECHO_SAMPLES after it, give
// or take a tenth: the default sound modulates its times (slot A's Mod Depth, slot B's tape wow).
// The server is the default one (JACK_DEFAULT_SERVER).
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kClickAt = 4800; // samples into the recording, once everything is connected

struct Probe
{
    jack_port_t* out = nullptr;
    jack_port_t* in = nullptr;
    std::vector<float> recording;
    std::atomic<bool> armed { false };
    std::atomic<size_t> recorded { 0 };
};

int process(jack_nframes_t frames, void* arg)
{
    auto& probe = *static_cast<Probe*>(arg);
    auto* out = static_cast<float*>(jack_port_get_buffer(probe.out, frames));
    auto* in = static_cast<const float*>(jack_port_get_buffer(probe.in, frames));
    size_t position = probe.recorded.load();
    for (jack_nframes_t i = 0; i < frames; ++i)
    {
        const bool recording = probe.armed.load() && position < probe.recording.size();
        out[i] = recording && position == (size_t) kClickAt ? 1.0f : 0.0f;
        if (recording)
            probe.recording[position++] = in[i];
    }
    probe.recorded.store(position);
    return 0;
}

// The sample of the loudest recorded value within [from, to).
size_t loudest(const std::vector<float>& r, size_t from, size_t to)
{
    size_t best = from;
    for (size_t i = from; i < to && i < r.size(); ++i)
        if (std::fabs(r[i]) > std::fabs(r[best]))
            best = i;
    return best;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: vexil_jack_probe CLIENT EXPECTED_ECHO_SAMPLES\n");
        return 2;
    }
    const std::string client = argv[1];
    const long expectedEcho = std::atol(argv[2]);

    jack_status_t status {};
    jack_client_t* jack = jack_client_open("vexil_probe", JackNoStartServer, &status);
    if (jack == nullptr)
    {
        std::fprintf(stderr, "FAIL: no JACK server to connect to (status 0x%x)\n", (unsigned) status);
        return 1;
    }

    Probe probe;
    probe.recording.assign((size_t) (jack_get_sample_rate(jack) * 1.5), 0.0f);
    probe.out = jack_port_register(jack, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    probe.in = jack_port_register(jack, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(jack, process, &probe);
    if (probe.out == nullptr || probe.in == nullptr || jack_activate(jack) != 0)
    {
        std::fprintf(stderr, "FAIL: cannot set up the probe's ports\n");
        return 1;
    }

    const std::string appIn1 = client + ":in_1", appIn2 = client + ":in_2", appOut = client + ":out_1";
    bool found = false;
    for (int tries = 0; tries < 300 && ! found; ++tries)
    {
        found = jack_port_by_name(jack, appIn1.c_str()) && jack_port_by_name(jack, appIn2.c_str())
                && jack_port_by_name(jack, appOut.c_str());
        if (! found)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (! found)
    {
        std::fprintf(stderr, "FAIL: no ports %s, %s and %s within 30 s\n", appIn1.c_str(), appIn2.c_str(), appOut.c_str());
        return 1;
    }

    const std::string probeOut = jack_port_name(probe.out), probeIn = jack_port_name(probe.in);
    if (jack_connect(jack, probeOut.c_str(), appIn1.c_str()) != 0 || jack_connect(jack, probeOut.c_str(), appIn2.c_str()) != 0
        || jack_connect(jack, appOut.c_str(), probeIn.c_str()) != 0)
    {
        std::fprintf(stderr, "FAIL: cannot connect to %s's ports\n", client.c_str());
        return 1;
    }

    // Let the connections settle, then record; give up after 20 s if JACK stops calling.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    probe.armed.store(true);
    for (int waited = 0; probe.recorded.load() < probe.recording.size() && waited < 200; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    jack_deactivate(jack);
    jack_client_close(jack);
    if (probe.recorded.load() < probe.recording.size())
    {
        std::fprintf(stderr, "FAIL: JACK stopped processing (%zu of %zu samples)\n", probe.recorded.load(), probe.recording.size());
        return 1;
    }

    // The click comes back (dry, a JACK period or so later) and then its echo.
    const auto& r = probe.recording;
    const size_t click = loudest(r, kClickAt, kClickAt + 4096);
    if (std::fabs(r[click]) < 0.1f)
    {
        std::fprintf(stderr, "FAIL: the click did not come back through %s (loudest %g)\n", client.c_str(), r[click]);
        return 1;
    }
    const size_t echo = loudest(r, click + (size_t) expectedEcho / 2, click + (size_t) expectedEcho * 3 / 2);
    const long lag = (long) echo - (long) click;
    std::printf("click back after %zu samples (%.2f), echo %ld samples after it (%.2f)\n", click - kClickAt, r[click],
                lag, r[echo]);
    if (std::fabs(r[echo]) < 0.05f || std::labs(lag - expectedEcho) > expectedEcho / 10)
    {
        std::fprintf(stderr, "FAIL: expected an echo %ld samples after the click\n", expectedEcho);
        return 1;
    }
    return 0;
}
