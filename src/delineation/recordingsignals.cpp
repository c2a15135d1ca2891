#include "delineation/recordingsignals.h"

#include "capture/leadsamples.h"

#include <algorithm>
#include <cmath>

namespace quorvex {

namespace {

// A lead more than this share at a rail has no electrode contact.
constexpr double kLeadOffShare = 0.2;
// A lead whose values (but the extreme 1 %) span less than this is flat, in millivolts.
constexpr double kFlatSpanMv = 0.02;
// Mains pickup: a tone this many times above the spectrum beside it, and at least this big.
constexpr double kMainsContrast = 5.0;
constexpr double kMainsSmallestMv = 0.004;
constexpr int kMainsHz[] = {50, 60};

double spanWithoutExtremes(const Signal& x)
{
    std::vector<double> v = x;
    const std::size_t low = v.size() / 100;
    const std::size_t high = v.size() - 1 - v.size() / 100;
    std::nth_element(v.begin(), v.begin() + long(low), v.end());
    const double lo = v[low];
    std::nth_element(v.begin(), v.begin() + long(high), v.end());
    return v[high] - lo;
}

bool hasMains(const Signal& x, int hz)
{
    const double fs = RecordingSignals::kSamplesPerSecond;
    const double tone = toneAmplitude(x, hz, fs);
    if (tone < kMainsSmallestMv)
        return false;
    std::vector<double> beside;
    for (double offset : {-5.0, -4.0, -3.0, -2.0, 2.0, 3.0, 4.0, 5.0})
        beside.push_back(toneAmplitude(x, hz + offset, fs));
    return tone > kMainsContrast * medianOf(beside);
}

// A pacing spike is this many times sharper (summed second differences over the leads) than the
// sharpest tenth of the recording, and stands alone: this much sharper than the samples around it.
constexpr double kSpikeSharpness = 8.0;
// No wave of the heart bends this sharply at 240 samples per second: second differences summed
// over the leads, in millivolts.
constexpr double kSharpestWave = 2.0;
constexpr double kSpikeAlone = 4.0;
constexpr int kSpikeNeighbourhood = 12;
// Samples bridged before and after a spike.
constexpr int kSpikeBefore = 1;
constexpr int kSpikeAfter = 2;

} // namespace

void removePacingSpikes(RecordingSignals& r)
{
    const int n = r.length;
    if (n < 16)
        return;
    Signal sharpness(std::size_t(n), 0.0);
    for (const LeadSignal& lead : r.leads) {
        if (!lead.usable)
            continue;
        for (int i = 1; i + 1 < n; ++i) {
            if (lead.clipped[std::size_t(i) - 1] || lead.clipped[std::size_t(i)] ||
                lead.clipped[std::size_t(i) + 1])
                continue;
            sharpness[std::size_t(i)] += std::abs(
                lead.mv[std::size_t(i) - 1] - 2.0 * lead.mv[std::size_t(i)] + lead.mv[std::size_t(i) + 1]);
        }
    }
    const double usual = quantileOf(sharpness, 0.9);
    if (usual <= 0.0)
        return;
    for (int i = 1; i + 1 < n; ++i) {
        const double s = sharpness[std::size_t(i)];
        if (s < kSpikeSharpness * usual || s < kSharpestWave || s < sharpness[std::size_t(i) - 1] ||
            s < sharpness[std::size_t(i) + 1])
            continue;
        // Nothing near it (the rest of the QRS it starts) bends nearly as sharply.
        double around = 0.0;
        for (int j = std::max(0, i - kSpikeNeighbourhood); j <= std::min(n - 1, i + kSpikeNeighbourhood);
             ++j) {
            if (std::abs(j - i) >= 3)
                around = std::max(around, sharpness[std::size_t(j)]);
        }
        if (s < kSpikeAlone * around)
            continue;
        if (!r.pacingSpikes.empty() && i - r.pacingSpikes.back() < 3)
            continue;
        r.pacingSpikes.push_back(i);
    }
    for (int spike : r.pacingSpikes) {
        const int a = std::max(0, spike - kSpikeBefore - 1);
        const int b = std::min(n - 1, spike + kSpikeAfter + 1);
        for (LeadSignal& lead : r.leads) {
            if (!lead.usable)
                continue;
            for (int i = a + 1; i < b; ++i)
                lead.mv[std::size_t(i)] =
                    lead.mv[std::size_t(a)] +
                    (lead.mv[std::size_t(b)] - lead.mv[std::size_t(a)]) * (i - a) / (b - a);
        }
    }
}

int RecordingSignals::usableCount() const
{
    return int(std::count_if(leads.begin(), leads.end(), [](const LeadSignal& l) { return l.usable; }));
}

RecordingSignals prepareSignals(const LeadSamples& samples, int length, double countsPerMillivolt)
{
    length = std::clamp(length, 0, LeadSamples::kSamplesPerLead);
    return prepareSignals(samples.lead(), LeadSamples::kSamplesPerLead, length, countsPerMillivolt);
}

RecordingSignals prepareSignals(const std::int32_t* counts, int stride, int length, double countsPerMillivolt)
{
    RecordingSignals r;
    r.length = std::max(length, 0);
    if (countsPerMillivolt <= 0.0)
        countsPerMillivolt = 100.0;
    for (int k = 0; k < kLeadCount; ++k) {
        LeadSignal& lead = r.leads[std::size_t(k)];
        lead.mv.resize(std::size_t(r.length));
        lead.clipped.resize(std::size_t(r.length));
        int atRail = 0;
        for (int i = 0; i < r.length; ++i) {
            const int c = std::clamp(int(counts[std::size_t(k) * std::size_t(stride) + std::size_t(i)]), 0,
                                     RecordingSignals::kHighest);
            const bool rail = c == 0 || c == RecordingSignals::kHighest;
            lead.clipped[std::size_t(i)] = rail;
            atRail += rail;
            lead.mv[std::size_t(i)] = (c - RecordingSignals::kZero) / countsPerMillivolt;
        }
        lead.usable =
            r.length > 0 && atRail <= kLeadOffShare * r.length && spanWithoutExtremes(lead.mv) >= kFlatSpanMv;
    }
    // Spikes first: the mains filter would ring on them.
    removePacingSpikes(r);
    if (r.length < 2 * int(RecordingSignals::kSamplesPerSecond))
        return r;
    for (int hz : kMainsHz) {
        const bool found = std::any_of(r.leads.begin(), r.leads.end(),
                                       [hz](const LeadSignal& l) { return l.usable && hasMains(l.mv, hz); });
        if (!found)
            continue;
        r.mainsRemoved.push_back(hz);
        for (LeadSignal& lead : r.leads) {
            if (lead.usable)
                removeTone(lead.mv, hz, RecordingSignals::kSamplesPerSecond);
        }
    }
    return r;
}

} // namespace quorvex
