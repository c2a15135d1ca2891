#pragma once

#include <cstddef>
#include <vector>

namespace quorvex {

// The filters the delineation runs on one lead. Every one is zero-phase, so that no wave moves in
// time: a shifted wave would be a false interval.
using Signal = std::vector<double>;

// The dyadic wavelet transform without decimation ("à trous"): at scale k (1 .. 5) the detail is
// the derivative of the signal smoothed by a cubic B-spline 2^k samples wide, so that a wave gives
// a pair of extremes of opposite signs on its slopes and crosses zero at its peak. At 240 samples
// per second the scales centre near 60, 28, 13, 6.5 and 3.2 Hz: scale 2 shows the QRS, scales 4
// and 5 the P and T waves.
struct WaveletTransform
{
    static constexpr int kScales = 5;
    // detail[k] and smooth[k] for k = 1 .. kScales; smooth[0] is the signal itself.
    std::vector<Signal> detail;
    std::vector<Signal> smooth;

    explicit WaveletTransform(const Signal& x, int scales = kScales);
};

// Removes a narrow band around `hz` (mains pickup) forwards and backwards, so that nothing moves.
void removeTone(Signal& x, double hz, double samplesPerSecond);

// Amplitude of the sine at `hz` in the signal, through a Hann window.
double toneAmplitude(const Signal& x, double hz, double samplesPerSecond);

// The mean of `width` samples (odd) centred on each sample; the edges repeat the end samples.
Signal movingAverage(const Signal& x, int width);

// The natural cubic spline through the knots (positions increasing), over samples 0 .. n - 1; it is
// held level before the first knot and after the last. One knot gives a constant.
Signal splineThrough(const std::vector<double>& at, const std::vector<double>& value, int n);

// The median of the values (the mean of the two middle ones for an even count); 0 for none.
double medianOf(std::vector<double> values);

// The value below which the given share (0 .. 1) of the values lie, between the two nearest ranks;
// 0 for none.
double quantileOf(std::vector<double> values, double share);

// The position between samples i and i + 1 where a straight line through them reaches `level`.
double crossing(const Signal& x, int i, double level);

// The position of the top of the parabola through samples i - 1, i and i + 1.
double parabolicPeak(const Signal& x, int i);

// A value at a fractional position, linearly between the two samples around it.
double valueAt(const Signal& x, double position);

} // namespace quorvex
