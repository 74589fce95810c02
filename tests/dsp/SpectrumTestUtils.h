#pragma once

#include <cmath>
#include <complex>
#include <vector>

namespace vexiltest
{

// Spectral figures of a steady periodic signal over a window that holds a whole number of its
// periods, so every component sits on a bin of its own and no window is needed.
class ToneSpectrum
{
public:
    // x[from .. from + length) holds the steady response to a sine of f0; length x f0 / rate must
    // be whole.
    ToneSpectrum(const std::vector<float>& x, std::size_t from, std::size_t length, double f0, double rate)
        : signal(x.begin() + static_cast<long>(from), x.begin() + static_cast<long>(from + length)),
          fundamental(f0), sampleRate(rate)
    {
    }

    // Amplitude of the k-th harmonic (k x f0 below Nyquist).
    double Harmonic(int k) const { return 2.0 * std::abs(Bin(k * fundamental)) / static_cast<double>(signal.size()); }

    // Everything but DC and the harmonics below Nyquist, relative to the fundamental, in dB:
    // the energy a curve folds back from above Nyquist.
    double NonHarmonicDb() const
    {
        const double n = static_cast<double>(signal.size());
        double total = 0.0;
        for (float v : signal)
            total += static_cast<double>(v) * v;
        double harmonic = std::norm(Bin(0.0)) / n;
        for (int k = 1; k * fundamental < 0.5 * sampleRate; ++k)
            harmonic += 2.0 * std::norm(Bin(k * fundamental)) / n;
        const double fundamentalEnergy = 2.0 * std::norm(Bin(fundamental)) / n;
        return 10.0 * std::log10(std::max(total - harmonic, 1e-30) / fundamentalEnergy);
    }

private:
    std::complex<double> Bin(double freq) const
    {
        std::complex<double> sum = 0.0;
        const double w = 2.0 * M_PI * freq / sampleRate;
        for (std::size_t i = 0; i < signal.size(); ++i)
            sum += static_cast<double>(signal[i]) * std::polar(1.0, -w * static_cast<double>(i));
        return sum;
    }

    std::vector<float> signal;
    double fundamental;
    double sampleRate;
};

} // namespace vexiltest
