#include "BandShifter.h"

#include <cmath>

namespace orvikoctave
{

void BandShifter::SetCoeffs(float fc, float fs, float bw)
{
    // Cookbook low-pass (Q = 1/sqrt 2) with its corner at half the bandwidth, then every z^-1
    // turned by the centre frequency, which moves the pass band from DC up to fc.
    const double pi = 3.14159265358979323846;
    const double w0 = 2.0 * pi * static_cast<double>(fc) / static_cast<double>(fs);
    const double e1re = std::cos(w0), e1im = std::sin(w0);
    const double e2re = std::cos(2.0 * w0), e2im = std::sin(2.0 * w0);

    const double w = pi * static_cast<double>(bw) / static_cast<double>(fs);
    const double alpha = std::sin(w) * std::sqrt(2.0) * 0.5;
    const double a0 = 1.0 + alpha;
    const double t = (1.0 - std::cos(w)) / (2.0 * a0);
    const double fb1 = -2.0 * std::cos(w) / a0;
    const double fb2 = (1.0 - alpha) / a0;

    b0 = static_cast<float>(t);
    b1 = { static_cast<float>(2.0 * t * e1re), static_cast<float>(2.0 * t * e1im) };
    b2 = { static_cast<float>(t * e2re), static_cast<float>(t * e2im) };
    a1 = { static_cast<float>(fb1 * e1re), static_cast<float>(fb1 * e1im) };
    a2 = { static_cast<float>(fb2 * e2re), static_cast<float>(fb2 * e2im) };

    ClearState();
}

} // namespace orvikoctave
