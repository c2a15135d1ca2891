#include "delineation/beatdetector.h"

#include <algorithm>
#include <cmath>

namespace quorvex {

namespace {

constexpr double kFs = RecordingSignals::kSamplesPerSecond;
// Samples of the smoothing of the summed slopes (46 ms).
constexpr int kSmoothing = 11;
// Two QRS complexes are at least this far apart (200 ms).
const int kRefractory = int(std::lround(0.2 * kFs));
// A peak soon after a beat (360 ms) with slopes, or summed slopes, below these shares of the beat's
// is its T wave.
const int kTWaveReach = int(std::lround(0.36 * kFs));
constexpr double kTWaveSlopeShare = 0.4;
constexpr double kTWaveEnergyShare = 0.5;
// The threshold is this share of a QRS size found in the recording; a long pause is searched again
// with the lower share.
constexpr double kThresholdShare = 0.3;
constexpr double kSearchBackShare = 0.12;
constexpr double kLongPause = 1.6;
// A QRS stands at least this many times above the floor of the summed slopes.
constexpr double kLeastContrast = 4.0;
constexpr double kLargestShare = 0.4;
// The summed slopes of the smallest QRS (mV per sample at scale 2): a tenth of a millivolt rising
// within 40 ms in one lead.
constexpr double kSmallestQrs = 0.01;
constexpr double kFloorQuantile = 0.3;
// The wavelet scale of the QRS slopes.
constexpr int kQrsScale = 2;
// Samples at either end of the recording where no QRS peak is taken (42 ms).
constexpr int kEdge = 10;
// Samples of a clipped sample's neighbourhood whose slopes are not believed.
constexpr int kClipReach = 6;

} // namespace

BeatDetector::BeatDetector(const RecordingSignals& signals,
                           const std::vector<const WaveletTransform*>& wavelets)
    : m_wavelets(wavelets)
{
    const int n = signals.length;
    Signal sum(std::size_t(n), 0.0);
    for (int k = 0; k < kLeadCount; ++k) {
        const WaveletTransform* w = wavelets[std::size_t(k)];
        if (!w)
            continue;
        const Signal& d = w->detail[kQrsScale];
        const auto& clipped = signals.leads[std::size_t(k)].clipped;
        int lastClip = -1000000;
        // Slopes near a clipped sample belong to the rail, not to the heart.
        std::vector<std::uint8_t> nearClip(std::size_t(n), 0);
        for (int i = 0; i < n; ++i) {
            if (clipped[std::size_t(i)])
                lastClip = i;
            if (i - lastClip <= kClipReach)
                nearClip[std::size_t(i)] = 1;
        }
        lastClip = 1000000;
        for (int i = n - 1; i >= 0; --i) {
            if (clipped[std::size_t(i)])
                lastClip = i;
            if (lastClip - i <= kClipReach)
                nearClip[std::size_t(i)] = 1;
        }
        for (int i = 0; i < n; ++i) {
            if (!nearClip[std::size_t(i)])
                sum[std::size_t(i)] += std::abs(d[std::size_t(i)]);
        }
    }
    m_energy = n > 0 ? movingAverage(sum, kSmoothing) : Signal();
}

std::vector<int> BeatDetector::candidates() const
{
    // Local peaks, the higher first; a peak within the refractory time of a higher one is dropped.
    const int n = int(m_energy.size());
    // A peak at either end is where the recording (or a filter) starts or stops, not a QRS.
    std::vector<int> peaks;
    for (int i = kEdge; i + kEdge < n; ++i) {
        if (m_energy[std::size_t(i)] > m_energy[std::size_t(i) - 1] &&
            m_energy[std::size_t(i)] >= m_energy[std::size_t(i) + 1])
            peaks.push_back(i);
    }
    std::sort(peaks.begin(), peaks.end(),
              [this](int a, int b) { return m_energy[std::size_t(a)] > m_energy[std::size_t(b)]; });
    std::vector<int> kept;
    for (int p : peaks) {
        const bool near =
            std::any_of(kept.begin(), kept.end(), [p](int k) { return std::abs(k - p) < kRefractory; });
        if (!near)
            kept.push_back(p);
    }
    return kept; // highest first
}

double BeatDetector::steepness(int at) const
{
    // The largest slope of any lead within 60 ms of the peak.
    const int reach = int(std::lround(0.06 * kFs));
    double best = 0.0;
    for (const WaveletTransform* w : m_wavelets) {
        if (!w)
            continue;
        const Signal& d = w->detail[kQrsScale];
        for (int i = std::max(0, at - reach); i <= std::min(int(d.size()) - 1, at + reach); ++i)
            best = std::max(best, std::abs(d[std::size_t(i)]));
    }
    return best;
}

std::vector<int> BeatDetector::beats() const
{
    const int n = int(m_energy.size());
    if (n < kRefractory)
        return {};
    const std::vector<int> peaks = candidates();
    if (peaks.empty())
        return {};
    // A QRS size the recording surely holds: the K-th highest peak, K growing with the length, so
    // that a few artefacts or large ectopic beats do not set it.
    const double seconds = n / kFs;
    const std::size_t k = std::clamp<std::size_t>(std::size_t(seconds * 0.35), 1, peaks.size());
    // A recording of one or two beats has no K-th beat: the highest peak sets a floor to the size.
    const double qrsSize =
        std::max(m_energy[std::size_t(peaks[k - 1])], kLargestShare * m_energy[std::size_t(peaks.front())]);
    // The floor: what the slopes are outside the QRS complexes, which may fill a third of the time
    // (wide complexes at a fast rate).
    const double floor = quantileOf(m_energy, kFloorQuantile);
    if (qrsSize < kSmallestQrs || qrsSize < kLeastContrast * floor)
        return {};

    std::vector<int> found;
    for (int p : peaks) {
        if (m_energy[std::size_t(p)] >= kThresholdShare * qrsSize)
            found.push_back(p);
    }
    std::sort(found.begin(), found.end());
    found = withoutTWaves(found);

    // Long pauses are searched again, with a lower threshold; what that finds may not be the T wave
    // of the beat before.
    for (bool added = true; added && found.size() >= 2;) {
        added = false;
        std::vector<double> intervals;
        for (std::size_t i = 1; i < found.size(); ++i)
            intervals.push_back(found[i] - found[i - 1]);
        const double usual = medianOf(intervals);
        for (std::size_t i = 1; i < found.size() && !added; ++i) {
            if (found[i] - found[i - 1] < kLongPause * usual)
                continue;
            int best = -1;
            for (int p : peaks) {
                if (p > found[i - 1] + kRefractory && p < found[i] - kRefractory &&
                    m_energy[std::size_t(p)] >= kSearchBackShare * qrsSize && !isTWave(p, found[i - 1]) &&
                    (best < 0 || m_energy[std::size_t(p)] > m_energy[std::size_t(best)]))
                    best = p;
            }
            if (best >= 0) {
                found.insert(found.begin() + long(i), best);
                added = true;
            }
        }
    }
    return found;
}

bool BeatDetector::isTWave(int peak, int beat) const
{
    return peak - beat < kTWaveReach &&
           (steepness(peak) < kTWaveSlopeShare * steepness(beat) ||
            m_energy[std::size_t(peak)] < kTWaveEnergyShare * m_energy[std::size_t(beat)]);
}

std::vector<int> BeatDetector::withoutTWaves(const std::vector<int>& peaks) const
{
    std::vector<int> beats;
    for (int p : peaks) {
        if (beats.empty() || !isTWave(p, beats.back()))
            beats.push_back(p);
    }
    return beats;
}

} // namespace quorvex
