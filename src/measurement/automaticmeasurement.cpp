#include "measurement/automaticmeasurement.h"

#include "capture/leadsamples.h"
#include "delineation/delineator.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace quorvex {

namespace {

// The ST baseline averages ten samples from 5 before its point.
constexpr int kFirstBaselineSample = 5;
// Without a P wave the baseline lies this long (samples, 29 ms) before the QRS onset.
constexpr int kBaselineBeforeQrs = 7;
// The last column of the measurement picture's first eight seconds.
constexpr int kLastColumn = kEightSecondColumns - 1;

int sampleOf(double position)
{
    return int(std::lround(position));
}

bool insidePicture(double position)
{
    return position >= kFirstBaselineSample && position <= kLastColumn;
}

// Whether the marks of beat i fit the picture: its waves and the R peaks of the two beats after it.
bool fits(const Delineation& d, std::size_t i)
{
    if (i + 2 >= d.beats.size())
        return false;
    const BeatWaves& b = d.beats[i];
    if (!d.isComplete(b) || !insidePicture(b.qrsOn - kBaselineBeforeQrs) || !insidePicture(*b.tEnd))
        return false;
    if (b.hasP() && !insidePicture(*b.pOn))
        return false;
    return insidePicture(d.beats[i + 1].r) && insidePicture(d.beats[i + 2].r);
}

bool onTime(BeatClass c)
{
    return c == BeatClass::Normal || c == BeatClass::Paced;
}

} // namespace

AutomaticMeasurement::AutomaticMeasurement(const LeadSamples& samples) : m_samples(samples) {}

ResultOf<AutomaticMarks, DelineationFailure> AutomaticMeasurement::place(int countsPerMillivolt,
                                                                         Lead stLead) const
{
    if (m_samples.recordingHasGaps())
        return DelineationFailure::RecordingGap;
    const ResultOf<Delineation, DelineationFailure> d =
        Delineator().delineate(m_samples, m_samples.count(), countsPerMillivolt);
    if (!d)
        return d.status();
    return place(d.value(), stLead);
}

ResultOf<std::size_t, DelineationFailure> AutomaticMeasurement::representativeBeat(const Delineation& d)
{
    // The rhythm has P waves when most beats on time show one.
    int onTimeBeats = 0, withP = 0;
    for (const BeatWaves& b : d.beats) {
        if (onTime(b.beatClass)) {
            ++onTimeBeats;
            withP += b.hasP();
        }
    }
    const bool rhythmHasP = 2 * withP > onTimeBeats;
    // The best beat that fits: first of all on time with two beats on time after it, with a P wave
    // when the rhythm has them; then the closest to its template.
    std::optional<std::size_t> best;
    const auto rank = [&](std::size_t i) {
        const std::vector<BeatWaves>& b = d.beats;
        int r = 0;
        if (onTime(b[i].beatClass))
            r += 4;
        if (onTime(b[i + 1].beatClass) && onTime(b[i + 2].beatClass))
            r += 2;
        if (b[i].hasP() == rhythmHasP)
            r += 1;
        return r;
    };
    for (std::size_t i = 0; i < d.beats.size(); ++i) {
        if (!fits(d, i))
            continue;
        if (!best || rank(i) > rank(*best) ||
            (rank(i) == rank(*best) && d.beats[i].similarity > d.beats[*best].similarity))
            best = i;
    }
    if (!best)
        return DelineationFailure::TooFewBeats;
    return *best;
}

ResultOf<AutomaticMarks, DelineationFailure> AutomaticMeasurement::place(const Delineation& d,
                                                                         Lead stLead) const
{
    const ResultOf<std::size_t, DelineationFailure> chosen = representativeBeat(d);
    if (!chosen)
        return chosen.status();
    const std::size_t i = chosen.value();
    const BeatWaves& b = d.beats[i];
    AutomaticMarks m;
    m.beat = i;
    m.hasP = b.hasP();
    const int qrsOn = sampleOf(b.qrsOn);
    const int baseline = baselineSample(b);
    const int inClickOrder[kIntervalStepCount - 2] = {
        b.hasP() ? sampleOf(*b.pOn) : qrsOn,
        b.hasP() ? sampleOf(*b.pEnd) : qrsOn,
        qrsOn,
        sampleOf(b.qrsEnd),
        sampleOf(*b.tOn),
        sampleOf(*b.tEnd),
        sampleOf(b.r),
        sampleOf(d.beats[i + 1].r),
        sampleOf(d.beats[i + 2].r),
    };
    for (int step = 0; step < kIntervalStepCount - 2; ++step)
        m.intervals[std::size_t(step)] = onTrace(Lead::D1, kD1ImageBase, inClickOrder[step]);
    m.intervals[kIntervalStepCount - 2] = onTrace(Lead::D1, kD1ImageBase, baseline);
    m.intervals[kIntervalStepCount - 1] = onTrace(Lead::aVF, kAvfImageBase, baseline);
    m.st[0] = onTrace(stLead, kStImageBase, baseline);
    m.st[1] = onTrace(stLead, kStImageBase, sampleOf(b.qrsEnd));
    return m;
}

QPoint AutomaticMeasurement::onTrace(Lead lead, int imageBase, int x) const
{
    return {x, imageBase - m_samples.sampleOrZero(lead, x)};
}

int AutomaticMeasurement::baselineSample(const BeatWaves& b) const
{
    const int qrsOn = sampleOf(b.qrsOn);
    int first = qrsOn - kBaselineBeforeQrs;
    int last = first;
    if (b.hasP()) {
        first = int(std::ceil(*b.pEnd));
        last = int(std::floor(b.qrsOn)) - 1;
    }
    first = std::max(first, kFirstBaselineSample);
    last = std::max(last, first);
    std::vector<double> d1, avf;
    for (int x = first; x <= last; ++x) {
        d1.push_back(m_samples.sampleOrZero(Lead::D1, x));
        avf.push_back(m_samples.sampleOrZero(Lead::aVF, x));
    }
    std::nth_element(d1.begin(), d1.begin() + long(d1.size() / 2), d1.end());
    std::nth_element(avf.begin(), avf.begin() + long(avf.size() / 2), avf.end());
    const double d1Level = d1[d1.size() / 2];
    const double avfLevel = avf[avf.size() / 2];
    // The sample nearest both levels; of equals, the one nearest the middle of the segment.
    const double middle = 0.5 * (first + last);
    int best = first;
    double bestDistance = 1e18;
    for (int x = first; x <= last; ++x) {
        const double distance = std::abs(m_samples.sampleOrZero(Lead::D1, x) - d1Level) +
                                std::abs(m_samples.sampleOrZero(Lead::aVF, x) - avfLevel) +
                                1e-3 * std::abs(x - middle);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = x;
        }
    }
    return best;
}

} // namespace quorvex
