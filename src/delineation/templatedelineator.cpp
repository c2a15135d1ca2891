#include "delineation/templatedelineator.h"

#include "delineation/recordingsignals.h"

#include <algorithm>
#include <cmath>

namespace quorvex {

namespace {

constexpr double kFs = RecordingSignals::kSamplesPerSecond;
// The wavelet scale of the QRS slopes, and the smoothing of the P waves (about 55 Hz) and of the T
// waves (about 28 Hz).
constexpr int kQrsScale = 2;
constexpr int kPSmoothing = 1;
constexpr int kTSmoothing = 2;
// The QRS region: where the summed slopes stay above this share of their peak, before it.
constexpr double kQrsRegionShare = 0.15;
// After the peak, a higher share: the ST-T of a wide complex follows it closely.
constexpr double kQrsRegionEndShare = 0.2;
// A dip of the summed slopes within the QRS lasts no longer than this.
constexpr double kLongestNotch = 0.03;
constexpr double kQrsHumpShare = 0.3;
constexpr double kLongestQrs = 0.2;
// The P peak lies at least this long before the QRS onset.
constexpr double kPBeforeQrs = 0.03;

int samples(double seconds)
{
    return int(std::lround(seconds * kFs));
}

// The index of the greatest |A| and its fractional top; `first` is the index of area[0].
double topOf(const Signal& area, int first)
{
    if (area.empty())
        return first;
    int best = 0;
    for (int i = 1; i < int(area.size()); ++i) {
        if (area[std::size_t(i)] > area[std::size_t(best)])
            best = i;
    }
    return first + parabolicPeak(area, best);
}

} // namespace

double kneeAfter(const Signal& s, int steepest, int last)
{
    last = std::min(last, int(s.size()) - 1);
    if (last <= steepest + 1)
        return steepest;
    Signal area;
    for (int t = steepest; t <= last; ++t)
        area.push_back(
            std::abs((s[std::size_t(steepest)] - s[std::size_t(t)]) * (2.0 * last - t - steepest)));
    return topOf(area, steepest);
}

double kneeBefore(const Signal& s, int first, int steepest)
{
    first = std::max(first, 0);
    if (steepest <= first + 1)
        return steepest;
    Signal area;
    for (int t = first; t <= steepest; ++t)
        area.push_back(
            std::abs((s[std::size_t(steepest)] - s[std::size_t(t)]) * (steepest + t - 2.0 * first)));
    return topOf(area, first);
}

TemplateDelineator::TemplateDelineator(const BeatTemplate& beat, const DelineationSettings& settings,
                                       double usualInterval)
    : m_beat(beat), m_settings(settings), m_usualInterval(usualInterval)
{
    for (int k = 0; k < kLeadCount; ++k) {
        if (!beat.hasLead(k))
            continue;
        const WaveletTransform w(beat.lead(k), kQrsScale);
        m_slopes[std::size_t(k)] = w.detail[kQrsScale];
        m_smoothP[std::size_t(k)] = w.smooth[kPSmoothing];
        m_smoothT[std::size_t(k)] = w.smooth[kTSmoothing];
    }
}

TemplateWaves TemplateDelineator::delineate() const
{
    TemplateWaves waves;
    findQrs(waves);
    if (!waves.qrsFound)
        return waves;
    findT(waves);
    // The P wave comes after the T wave of the beat before.
    const double earliest = waves.tEnd ? *waves.tEnd - m_usualInterval : -1e9;
    findP(waves, earliest);
    return waves;
}

void TemplateDelineator::findQrs(TemplateWaves& waves) const
{
    const int len = m_beat.length();
    const int first = m_beat.firstValid();
    const int last = m_beat.lastValid();
    Signal energy(std::size_t(len), 0.0);
    for (int k = 0; k < kLeadCount; ++k) {
        if (!m_beat.hasLead(k))
            continue;
        for (int j = 0; j < len; ++j)
            energy[std::size_t(j)] += std::abs(m_slopes[std::size_t(k)][std::size_t(j)]);
    }
    const int a = m_beat.before();
    int peak = a;
    for (int j = std::max(first, a - 6); j <= std::min(last, a + 6); ++j) {
        if (energy[std::size_t(j)] > energy[std::size_t(peak)])
            peak = j;
    }
    if (energy[std::size_t(peak)] <= 0.0)
        return;
    // The QRS region: where the summed slopes stay above a share of their peak. A dip shorter than a
    // notch does not end it: after it, a slurred S (as the slopes allow) or, before it, another hump
    // as steep as a QRS (a wide QRS with two humps, not a P wave).
    const double floor = kQrsRegionShare * energy[std::size_t(peak)];
    const double hump = kQrsHumpShare * energy[std::size_t(peak)];
    const int notch = samples(kLongestNotch);
    int j1 = peak, j2 = peak;
    // No QRS lasts longer than the longest, nor reaches further than that from its peak.
    const int longest = samples(kLongestQrs);
    const int lowest = std::max(first, peak - longest);
    const int highest = std::min(last, peak + longest);
    for (bool grown = true; grown;) {
        grown = false;
        while (j1 > lowest && energy[std::size_t(j1) - 1] > floor)
            --j1;
        for (int j = j1 - 1; j >= lowest && j >= j1 - notch; --j) {
            if (energy[std::size_t(j)] > hump) {
                j1 = j;
                grown = true;
                break;
            }
        }
    }
    const double endFloor = kQrsRegionEndShare * energy[std::size_t(peak)];
    for (int j = j2 + 1; j <= highest && j <= j2 + notch && j - j1 <= longest; ++j) {
        if (energy[std::size_t(j)] > endFloor)
            j2 = j;
    }
    j1 = std::max(first, j1 - 2);
    j2 = std::min(last, j2 + 2);

    std::array<double, kLeadCount> steepest{};
    double steepestLead = 0.0;
    for (int k = 0; k < kLeadCount; ++k) {
        if (!m_beat.hasLead(k))
            continue;
        for (int j = j1; j <= j2; ++j)
            steepest[std::size_t(k)] =
                std::max(steepest[std::size_t(k)], std::abs(m_slopes[std::size_t(k)][std::size_t(j)]));
        steepestLead = std::max(steepestLead, steepest[std::size_t(k)]);
    }
    const int reach = samples(m_settings.qrsReach);
    std::vector<double> onsets, ends, peaks;
    for (int k = 0; k < kLeadCount; ++k) {
        if (!m_beat.hasLead(k) || steepest[std::size_t(k)] < m_settings.qrsLeadShare * steepestLead ||
            steepest[std::size_t(k)] <= 0.0)
            continue;
        Signal mod(m_slopes[std::size_t(k)].size());
        std::transform(m_slopes[std::size_t(k)].begin(), m_slopes[std::size_t(k)].end(), mod.begin(),
                       [](double v) { return std::abs(v); });
        const double significant = m_settings.qrsSlopeShare * steepest[std::size_t(k)];
        int nFirst = -1, nLast = -1;
        for (int j = std::max(j1, 1); j <= std::min(j2, len - 2); ++j) {
            const double m = mod[std::size_t(j)];
            if (m >= significant && m >= mod[std::size_t(j) - 1] && m >= mod[std::size_t(j) + 1]) {
                if (nFirst < 0)
                    nFirst = j;
                nLast = j;
            }
        }
        if (nFirst < 0)
            continue;
        // Back from the first slope until it has died down, or starts to grow again.
        const double onLevel = m_settings.qrsOnsetShare * mod[std::size_t(nFirst)];
        double onset = std::max(first, nFirst - reach);
        for (int i = nFirst; i > std::max(first, nFirst - reach); --i) {
            if (mod[std::size_t(i) - 1] <= onLevel) {
                onset = crossing(mod, i - 1, onLevel);
                break;
            }
            if (mod[std::size_t(i) - 1] > mod[std::size_t(i)]) {
                onset = i;
                break;
            }
        }
        const double endLevel = m_settings.qrsEndShare * mod[std::size_t(nLast)];
        double end = std::min(last, nLast + reach);
        for (int i = nLast; i < std::min(last, nLast + reach); ++i) {
            if (mod[std::size_t(i) + 1] <= endLevel) {
                end = crossing(mod, i, endLevel);
                break;
            }
            if (mod[std::size_t(i) + 1] > mod[std::size_t(i)]) {
                end = i;
                break;
            }
        }
        onsets.push_back(onset);
        ends.push_back(end);
        // The lead's largest deflection within its QRS.
        const Signal& s = m_beat.lead(k);
        int top = int(std::ceil(onset));
        for (int j = top; j <= int(end); ++j) {
            if (std::abs(s[std::size_t(j)]) > std::abs(s[std::size_t(top)]))
                top = j;
        }
        Signal magnitude{std::abs(s[std::size_t(std::max(top - 1, 0))]), std::abs(s[std::size_t(top)]),
                         std::abs(s[std::size_t(std::min(top + 1, len - 1))])};
        peaks.push_back(top - 1 + parabolicPeak(magnitude, 1));
    }
    if (onsets.empty())
        return;
    waves.qrsFound = true;
    waves.qrsOn = quantileOf(onsets, m_settings.qrsOnQuantile);
    waves.qrsEnd = std::max(quantileOf(ends, m_settings.qrsEndQuantile), waves.qrsOn + 1.0);
    waves.r = std::clamp(medianOf(peaks), waves.qrsOn, waves.qrsEnd);
}

TemplateDelineator::LeadWave TemplateDelineator::findWave(const Signal& s, int from, int to, int onLimit,
                                                          int endLimit, const WaveSearch& search) const
{
    LeadWave wave;
    const int len = int(s.size());
    from = std::max(from, 1);
    to = std::min(to, len - 2);
    onLimit = std::max(onLimit, 0);
    endLimit = std::min(endLimit, len - 1);
    if (to <= from || from <= onLimit || to >= endLimit)
        return wave;
    const auto weight = [&](int j) {
        if (j >= search.fullWeightFrom || search.fullWeightFrom <= from)
            return 1.0;
        return 1.0 - 0.5 * double(search.fullWeightFrom - j) / double(search.fullWeightFrom - from);
    };
    int peak = from;
    for (int j = from; j <= to; ++j) {
        if (std::abs(s[std::size_t(j)]) * weight(j) > std::abs(s[std::size_t(peak)]) * weight(peak))
            peak = j;
    }
    const double polarity = s[std::size_t(peak)] >= 0.0 ? 1.0 : -1.0;
    const auto slope = [&](int j) { return 0.5 * (s[std::size_t(j) + 1] - s[std::size_t(j) - 1]); };
    // The steepest slope of the given sign between lo and hi.
    const auto steepest = [&](int lo, int hi, double sign) {
        int best = hi;
        for (int j = std::max(lo, 1); j <= hi; ++j) {
            if (sign * slope(j) > sign * slope(best))
                best = j;
        }
        return best;
    };
    const auto onsetBefore = [&](int top, double sign) {
        const int rise = steepest(std::max(onLimit + 1, top - search.slopeReach), top, sign);
        return kneeBefore(s, std::max(onLimit, rise - search.onReach), rise);
    };
    const auto endAfter = [&](int top, double sign) {
        const int fall = steepest(top, std::min(endLimit - 1, top + search.slopeReach), -sign);
        return kneeAfter(s, fall, std::min(endLimit, fall + search.endReach));
    };
    wave.on = onsetBefore(peak, polarity);
    wave.end = endAfter(peak, polarity);
    wave.size = std::abs(s[std::size_t(peak)]);

    // A lobe of the other sign next to it belongs to the same wave (a biphasic P or T), when the
    // wave does not grow too long with it.
    const double lobe = std::max(m_settings.lobeShare * wave.size, search.leastMv);
    const auto largestLobe = [&](int lo, int hi) {
        int best = -1;
        for (int j = std::max(lo, 1); j <= std::min(hi, len - 2); ++j) {
            const double v = -polarity * s[std::size_t(j)];
            if (v >= lobe && (best < 0 || v > -polarity * s[std::size_t(best)]))
                best = j;
        }
        return best;
    };
    const int before = largestLobe(std::max(onLimit + 1, int(wave.on) - search.onReach), int(wave.on) - 1);
    if (before > 0) {
        const double on = onsetBefore(before, -polarity);
        if (wave.end - on <= search.longest)
            wave.on = on;
    }
    const int after =
        largestLobe(int(std::ceil(wave.end)) + 1, std::min(endLimit - 1, int(wave.end) + search.endReach));
    if (after > 0) {
        const double end = endAfter(after, -polarity);
        if (end - wave.on <= search.longest)
            wave.end = end;
    }
    wave.found = wave.end > wave.on;
    return wave;
}

void TemplateDelineator::findT(TemplateWaves& waves) const
{
    const int onLimit = int(std::ceil(waves.qrsEnd));
    const int endLimit = std::min(m_beat.lastValid(), int(waves.qrsOn + samples(m_settings.tEndLatest)));
    const int from = int(waves.qrsEnd + samples(m_settings.tPeakAfterJ));
    // The T peak comes within a time of the QRS onset that grows with the interval between beats, as
    // the QT does (Bazett).
    const double rr = std::max(m_usualInterval / kFs, 0.3);
    const int to = std::min(endLimit - 2, int(waves.qrsOn + samples(m_settings.tPeakLatest * std::sqrt(rr))));
    const WaveSearch search{samples(m_settings.tSlopeReach), samples(m_settings.tOnReach),
                            samples(m_settings.tEndReach), m_settings.tLeastMv, samples(m_settings.tLongest)};
    std::array<LeadWave, kLeadCount> found{};
    double largest = 0.0;
    for (int k = 0; k < kLeadCount; ++k) {
        if (!m_beat.hasLead(k))
            continue;
        found[std::size_t(k)] = findWave(m_smoothT[std::size_t(k)], from, to, onLimit, endLimit, search);
        if (found[std::size_t(k)].found)
            largest = std::max(largest, found[std::size_t(k)].size);
    }
    std::vector<double> onsets, ends;
    for (const LeadWave& w : found) {
        if (w.found && w.size >= m_settings.tLeastMv && w.size >= m_settings.tLeadShare * largest) {
            onsets.push_back(w.on);
            ends.push_back(w.end);
        }
    }
    if (ends.empty())
        return;
    waves.tOn = medianOf(onsets);
    waves.tEnd = medianOf(ends);
    // A T wave that reaches the end of what the template knows may end beyond it.
    if (*waves.tEnd >= endLimit - 1 && endLimit == m_beat.lastValid()) {
        waves.tOn.reset();
        waves.tEnd.reset();
    }
}

void TemplateDelineator::findP(TemplateWaves& waves, double earliest) const
{
    const int endLimit = int(std::floor(waves.qrsOn - samples(m_settings.pBeforeQrs)));
    const int to = int(waves.qrsOn - samples(kPBeforeQrs));
    const int from = int(std::ceil(std::max(
        {double(m_beat.firstValid() + 2), waves.qrsOn - samples(m_settings.pPeakBefore), earliest + 2.0})));
    const int onLimit =
        std::max({m_beat.firstValid(), from - samples(m_settings.pOnReach), int(std::ceil(earliest))});
    const WaveSearch search{
        samples(m_settings.pSlopeReach), samples(m_settings.pOnReach),
        samples(m_settings.pEndReach),   m_settings.pLeastMv,
        samples(m_settings.pLongest),    int(waves.qrsOn - samples(m_settings.pPeakUsual))};
    std::array<LeadWave, kLeadCount> found{};
    double largest = 0.0;
    for (int k = 0; k < kLeadCount; ++k) {
        if (!m_beat.hasLead(k))
            continue;
        found[std::size_t(k)] = findWave(m_smoothP[std::size_t(k)], from, to, onLimit, endLimit, search);
        if (found[std::size_t(k)].found)
            largest = std::max(largest, found[std::size_t(k)].size);
    }
    std::vector<double> onsets, ends;
    for (int k = 0; k < kLeadCount; ++k) {
        const LeadWave& w = found[std::size_t(k)];
        if (w.found && w.size >= m_settings.pLeastMv && w.size >= m_settings.pLeadShare * largest) {
            onsets.push_back(w.on);
            ends.push_back(w.end);
            waves.pLeads[std::size_t(k)] = true;
        }
    }
    if (onsets.size() < 2) {
        waves.pLeads = {};
        return;
    }
    // A P wave that runs into the T wave of the beat before has no onset to be seen.
    const double onset = medianOf(onsets);
    if (onset <= earliest + 1.0) {
        waves.pLeads = {};
        return;
    }
    waves.pOn = onset;
    waves.pEnd = std::min(medianOf(ends), waves.qrsOn);
}

} // namespace quorvex
