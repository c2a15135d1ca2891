/*
 * Holds the numeric tools the delineation runs on each lead, and none of them keeps state between
 * calls. The wavelet transform builds every scale from the smooth of the scale before it. The tone
 * remover first subtracts a least-squares sine, then runs a notch biquad forwards and backwards
 * over a mirrored, padded copy. The remaining functions are small helpers for averaging, splines,
 * order statistics and sub-sample positions. Wherever a window reaches past an end, it reads the
 * nearest end sample.
 */
#include "delineation/signalfilters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvex {

namespace {

// Sample i of x with the end samples repeated beyond the ends.
double edgeSample(const Signal& x, long i)
{
    // Indexes outside the signal clamp to the nearest end: in a 10-sample signal, index -3 reads
    // x[0] and index 12 reads x[9], so a filter sees a flat extension rather than zeros.
    const long n = long(x.size());
    return x[std::size_t(std::clamp(i, 0L, n - 1))];
}

// One biquad section run forwards over x.
void biquad(Signal& x, const double b[3], const double a[3])
{
    // Both input and output history start at the first sample, so a signal that starts away from
    // zero gives no step transient, as long as the section has unity DC gain.
    double x1 = x.front(), x2 = x.front();
    // The state of a section that has seen the first sample for ever (unity gain at DC).
    double y1 = x.front(), y2 = x.front();
    for (double& v : x) {
        // Direct form I, with a[0] taken as 1.
        const double y = b[0] * v + b[1] * x1 + b[2] * x2 - a[1] * y1 - a[2] * y2;
        x2 = x1;
        x1 = v;
        y2 = y1;
        y1 = y;
        v = y;
    }
}

} // namespace

WaveletTransform::WaveletTransform(const Signal& x, int scales)
{
    detail.resize(std::size_t(scales) + 1);
    smooth.resize(std::size_t(scales) + 1);
    smooth[0] = x;
    const long n = long(x.size());
    for (int k = 1; k <= scales; ++k) {
        const Signal& a = smooth[std::size_t(k) - 1];
        // The spacing doubles with each scale (1, 2, 4, 8, 16), which stands in for decimation, so
        // every scale keeps the full length.
        const long d = 1L << (k - 1);
        Signal& w = detail[std::size_t(k)];
        Signal& s = smooth[std::size_t(k)];
        w.resize(x.size());
        s.resize(x.size());
        for (long i = 0; i < n; ++i) {
            // Half the central difference of the previous smooth at spacing d: for k = 2, w[i] =
            // (a[i+2] - a[i-2]) / 2.
            w[std::size_t(i)] = 0.5 * (edgeSample(a, i + d) - edgeSample(a, i - d));
            // The binomial [1 4 6 4 1] / 16 at spacing d; its weights sum to 16, so a constant
            // passes unchanged.
            s[std::size_t(i)] =
                (edgeSample(a, i - 2 * d) + 4.0 * edgeSample(a, i - d) + 6.0 * a[std::size_t(i)] +
                 4.0 * edgeSample(a, i + d) + edgeSample(a, i + 2 * d)) /
                16.0;
        }
    }
}

void removeTone(Signal& x, double hz, double samplesPerSecond)
{
    if (x.size() < 8)
        return;
    // The steady part of the tone first, by least squares: the notch then has only what varies
    // to remove, and its start and end leave no ringing of the whole tone.
    const double step = 2.0 * std::numbers::pi * hz / samplesPerSecond;
    // Normal equations for fitting a·cos + b·sin to the signal with its mean removed, so that a DC
    // offset does not enter the fit.
    double cc = 0.0, ss = 0.0, cs = 0.0, xc = 0.0, xs = 0.0, mean = 0.0;
    for (double v : x)
        mean += v;
    mean /= double(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double c = std::cos(step * double(i)), sn = std::sin(step * double(i));
        cc += c * c;
        ss += sn * sn;
        cs += c * sn;
        xc += (x[i] - mean) * c;
        xs += (x[i] - mean) * sn;
    }
    // The Gram determinant of the cos and sin columns. At hz = 0 every sine is zero and det is 0,
    // so only the notch runs.
    const double det = cc * ss - cs * cs;
    if (det > 0.0) {
        const double a = (xc * ss - xs * cs) / det;
        const double b = (xs * cc - xc * cs) / det;
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] -= a * std::cos(step * double(i)) + b * std::sin(step * double(i));
    }
    // Zeros on the unit circle at the tone, poles just inside: about 3 Hz wide.
    constexpr double kPoleRadius = 0.96;
    const double w = 2.0 * std::numbers::pi * hz / samplesPerSecond;
    const double c = std::cos(w);
    // Sets the DC gain to 1. At 50 Hz and 240 samples per second, c ≈ 0.259, which gives gain ≈
    // 1.425 / 1.482 ≈ 0.961.
    const double gain = (1.0 - 2.0 * kPoleRadius * c + kPoleRadius * kPoleRadius) / (2.0 - 2.0 * c);
    const double b[3] = {gain, -2.0 * c * gain, gain};
    const double a[3] = {1.0, -2.0 * kPoleRadius * c, kPoleRadius * kPoleRadius};
    // The ends are mirrored, so that the filter has settled when it reaches the signal.
    const std::size_t pad = std::min<std::size_t>(x.size() - 1, std::size_t(samplesPerSecond));
    Signal padded;
    padded.reserve(x.size() + 2 * pad);
    // A point reflection about the end sample, 2·x0 - x[j], which keeps level and slope continuous
    // across the join.
    for (std::size_t i = pad; i > 0; --i)
        padded.push_back(2.0 * x.front() - x[i]);
    padded.insert(padded.end(), x.begin(), x.end());
    for (std::size_t i = 1; i <= pad; ++i)
        padded.push_back(2.0 * x.back() - x[x.size() - 1 - i]);
    // A forward pass followed by a backward pass cancels the phase and squares the magnitude
    // response; the second reverse puts the samples back in order.
    biquad(padded, b, a);
    std::reverse(padded.begin(), padded.end());
    biquad(padded, b, a);
    std::reverse(padded.begin(), padded.end());
    std::copy(padded.begin() + long(pad), padded.begin() + long(pad + x.size()), x.begin());
}

double toneAmplitude(const Signal& x, double hz, double samplesPerSecond)
{
    const std::size_t n = x.size();
    if (n < 2)
        return 0.0;
    double re = 0.0, im = 0.0, windowSum = 0.0;
    const double w = 2.0 * std::numbers::pi * hz / samplesPerSecond;
    for (std::size_t i = 0; i < n; ++i) {
        // Doubling and dividing by the window's sum scales a steady sine to roughly its own
        // amplitude.
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(n - 1));
        re += hann * x[i] * std::cos(w * double(i));
        im -= hann * x[i] * std::sin(w * double(i));
        windowSum += hann;
    }
    return 2.0 * std::hypot(re, im) / windowSum;
}

Signal movingAverage(const Signal& x, int width)
{
    // An even width rounds up: a width of 4 gives half = 2, which averages 5 samples.
    const long half = width / 2;
    const long n = long(x.size());
    Signal out(x.size());
    double sum = 0.0;
    for (long i = -half; i <= half; ++i)
        sum += edgeSample(x, i);
    for (long i = 0; i < n; ++i) {
        out[std::size_t(i)] = sum / double(2 * half + 1);
        sum += edgeSample(x, i + half + 1) - edgeSample(x, i - half);
    }
    return out;
}

Signal splineThrough(const std::vector<double>& at, const std::vector<double>& value, int n)
{
    // A negative n yields an empty signal.
    Signal out(std::size_t(std::max(n, 0)), 0.0);
    const std::size_t m = at.size();
    if (m == 0 || n <= 0)
        return out;
    if (m == 1) {
        std::fill(out.begin(), out.end(), value[0]);
        return out;
    }
    // Second derivatives of the natural spline (zero at both ends), by the tridiagonal system.
    std::vector<double> second(m, 0.0), c(m, 0.0), d(m, 0.0);
    // Forward sweep of the tridiagonal solve. Since c[0] = d[0] = 0, the first second derivative
    // stays zero. The positions must be strictly increasing, or h becomes zero.
    for (std::size_t i = 1; i + 1 < m; ++i) {
        const double h0 = at[i] - at[i - 1];
        const double h1 = at[i + 1] - at[i];
        const double diag = 2.0 * (h0 + h1) - h0 * c[i - 1];
        c[i] = h1 / diag;
        d[i] =
            (6.0 * ((value[i + 1] - value[i]) / h1 - (value[i] - value[i - 1]) / h0) - h0 * d[i - 1]) / diag;
    }
    // Back substitution; second[m-1] stays 0. When m = 2 the loop does not run.
    for (std::size_t i = m - 2; i >= 1; --i)
        second[i] = d[i] - c[i] * second[i + 1];
    // Because t only grows, k only advances, so finding each sample's interval is linear over the
    // whole output.
    std::size_t k = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i);
        if (t <= at.front()) {
            out[std::size_t(i)] = value.front();
            continue;
        }
        if (t >= at.back()) {
            out[std::size_t(i)] = value.back();
            continue;
        }
        while (k + 2 < m && t > at[k + 1])
            ++k;
        const double h = at[k + 1] - at[k];
        const double a = (at[k + 1] - t) / h;
        const double b = (t - at[k]) / h;
        out[std::size_t(i)] = a * value[k] + b * value[k + 1] +
                              ((a * a * a - a) * second[k] + (b * b * b - b) * second[k + 1]) * h * h / 6.0;
    }
    return out;
}

double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const std::size_t mid = values.size() / 2;
    // nth_element puts the upper middle at mid and every smaller value before it, so the lower
    // middle is the largest of that front part. For {4, 1, 3, 2}: upper = 3, lower = 2, median =
    // 2.5.
    std::nth_element(values.begin(), values.begin() + long(mid), values.end());
    const double upper = values[mid];
    if (values.size() % 2 == 1)
        return upper;
    const double lower = *std::max_element(values.begin(), values.begin() + long(mid));
    return 0.5 * (lower + upper);
}

double quantileOf(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // Interpolates between ranks: share 0.3 of 5 values gives at = 1.2, a fifth of the way from
    // the second value to the third.
    const double at = std::clamp(share, 0.0, 1.0) * double(values.size() - 1);
    const auto i = std::size_t(at);
    if (i + 1 >= values.size())
        return values.back();
    return values[i] + (at - double(i)) * (values[i + 1] - values[i]);
}

double crossing(const Signal& x, int i, double level)
{
    const double a = x[std::size_t(i)];
    const double b = x[std::size_t(i) + 1];
    // A flat segment has no crossing, so i is returned. The clamp keeps the result between i and i
    // + 1 even when the level lies outside.
    if (a == b)
        return double(i);
    return double(i) + std::clamp((level - a) / (b - a), 0.0, 1.0);
}

double parabolicPeak(const Signal& x, int i)
{
    if (i <= 0 || i + 1 >= int(x.size()))
        return double(i);
    const double a = x[std::size_t(i) - 1], b = x[std::size_t(i)], c = x[std::size_t(i) + 1];
    // The vertex offset of the parabola, clamped to half a sample. For 1, 3, 2 the denominator is
    // -3 and the peak lies at i + 0.17.
    const double denominator = a - 2.0 * b + c;
    if (denominator == 0.0)
        return double(i);
    return double(i) + std::clamp(0.5 * (a - c) / denominator, -0.5, 0.5);
}

double valueAt(const Signal& x, double position)
{
    if (x.empty())
        return 0.0;
    // Positions are clamped to the signal: 2.25 gives 0.75·x[2] + 0.25·x[3].
    const double p = std::clamp(position, 0.0, double(x.size() - 1));
    const auto i = std::size_t(p);
    if (i + 1 >= x.size())
        return x.back();
    const double f = p - double(i);
    return x[i] * (1.0 - f) + x[i + 1] * f;
}

} // namespace quorvex
