/*
 * Computes an ECG measurement's results from the points clicked on the picture and the lead
 * samples, and writes them as texts into a MeasurementSet. After each interval step,
 * computeAfterIntervalStep stores the D1 and aVF wave extremes into the point table, then writes
 * the interval texts, and on the later steps the amplitude table or the axes. The axes read
 * extremes stored by earlier steps, so each step depends on the points and extremes left by the
 * steps before it. replayMeasurement clears the texts and reruns the steps, then the ST levels
 * when both the ST baseline and the J point are set. The point table also serves as storage: D1
 * extremes sit in the x of their slots and aVF extremes in the y.
 */
#include "measurement/computations.h"

#include "capture/leadsamples.h"

#include <QChar>

#include <algorithm>
#include <cmath>

namespace quorvex {

namespace {

// One sample is 1/240 s.
constexpr long double kSecondsPerSample = 0.004166666666666667L;
// Two RR intervals in samples to their mean in seconds (1/480).
constexpr long double kSecondsPerTwoSamples = 0.0020833333333333333L;
// Two RR intervals in samples to beats per minute: 60 * 240 * 2.
constexpr std::int64_t kRateNumerator = 28800;
// Radians to degrees, with the constant the stored results were always made with.
constexpr long double kTurnsPerRadian = 0.15915457091927682L;
// One sample unit is a tenth of a millimetre in the result texts, so 25 units give "+ 2.50".
constexpr float kMillimetresPerUnit = 0.1f;

constexpr QChar kDegreeSign(0x00B0);

// A sample at an index that may come from outside data; 0 outside the lead.
std::int32_t sampleAt(const LeadSamples& samples, int lead, std::int64_t i)
{
    // A negative index, or one past the lead, reads as 0 instead of indexing outside the samples.
    if (i < 0 || i >= LeadSamples::kSamplesPerLead)
        return 0;
    return samples.sample(lead, int(i));
}

// A half-open range of sample indexes cut to the lead's samples; empty when end <= first.
struct SampleRange
{
    int first = 0;
    int end = 0;
};

// What the click of an interval step computes; nothing for a step outside the table.
StepComputation stepComputation(int step)
{
    // Steps index kIntervalStepTable from 0. A negative or too large step yields None, and callers
    // then do nothing for it.
    if (step < 0 || step >= kIntervalStepCount)
        return StepComputation::None;
    return kIntervalStepTable[std::size_t(step)].computes;
}

SampleRange clampedRange(std::int64_t first, std::int64_t end)
{
    // Both ends are clamped into [0, kSamplesPerLead] on their own, so a reversed range stays
    // reversed and the loops over it run zero times.
    const std::int64_t f = std::clamp<std::int64_t>(first, 0, LeadSamples::kSamplesPerLead);
    const std::int64_t e = std::clamp<std::int64_t>(end, 0, LeadSamples::kSamplesPerLead);
    return {int(f), int(e)};
}

float intervalSeconds(std::int32_t from, std::int32_t to)
{
    // The difference is taken in 64 bits and counts 1/240 s per sample: 100 samples give 0.417 s.
    return float((static_cast<long double>(std::int64_t(to) - from)) * kSecondsPerSample);
}

float millimetres(std::int64_t units)
{
    return float(units) * kMillimetresPerUnit;
}

// The three amplitude searches over raw sample values (unsigned comparisons). They share one
// peak index: the maximum search sets it, the search "after the peak" starts from it.
class AmplitudeSearch
{
public:
    explicit AmplitudeSearch(const LeadSamples& samples) : m_samples(samples) {}

    std::uint32_t maximum(int lead, std::int32_t first, std::int32_t end)
    {
        // Best starts at 0, so m_peak changes only for a sample above 0. The strict comparison
        // keeps the first of equal maxima.
        std::uint32_t best = 0;
        const SampleRange r = clampedRange(first, end);
        for (int i = r.first; i < r.end; ++i) {
            // A negative sample becomes a large unsigned value and so ranks above every positive
            // one.
            const auto s = std::uint32_t(m_samples.sample(lead, i));
            if (s > best) {
                best = s;
                m_peak = i;
            }
        }
        return best;
    }

    std::uint32_t minimum(int lead, std::int32_t first, std::int32_t end) const
    {
        // An empty range returns the starting value 65000.
        std::uint32_t best = 65000;
        const SampleRange r = clampedRange(first, end);
        for (int i = r.first; i < r.end; ++i)
            best = std::min(best, std::uint32_t(m_samples.sample(lead, i)));
        return best;
    }

    std::uint32_t minimumAfterPeak(int lead, std::int32_t first, std::int32_t end) const
    {
        // The search starts at whichever is later, the range's start or the peak index left by the
        // last maximum call.
        return minimum(lead, std::max(first, m_peak), end);
    }

private:
    const LeadSamples& m_samples;
    // The peak index carries over between calls and leads. Which maximum ran last decides where
    // minimumAfterPeak begins.
    std::int32_t m_peak = 0;
};

} // namespace

QString signedMillimetreText(float millimetres)
{
    const double v = millimetres;
    if (v >= 0)
        return QString::asprintf(v >= 10 ? "+%4.2f" : "+ %4.2f", v);
    return QString::asprintf(v > -10 ? "- %4.2f" : "-%4.2f", -v);
}

QString secondsText(float seconds)
{
    return QString::asprintf("%4.3fs", double(seconds));
}

QString axisText(float degrees, AxisWave wave)
{
    if (degrees > -1.0f && degrees < 1.0f)
        return QStringLiteral("0 ") + kDegreeSign;
    if (degrees >= 1.0f)
        return QString::asprintf("+%3.0f", double(degrees)) + kDegreeSign;
    float magnitude = -degrees;
    if (wave == AxisWave::QRS)
        magnitude += 20.0f;
    return QString::asprintf("-%3.0f", double(magnitude)) + kDegreeSign;
}

WaveExtremes findWaveExtremes(const LeadSamples& samples, Lead lead, std::int32_t imageBase,
                              std::int32_t first, std::int32_t end)
{
    // A smaller y is higher on the picture, so highest keeps the minimum y. An empty range returns
    // the starting values 2000 and 0.
    std::uint32_t highest = 2000;
    std::uint32_t lowest = 0;
    const SampleRange r = clampedRange(first, end);
    for (int i = r.first; i < r.end; ++i) {
        // A sample above the trace's base gives a y below 0, which as an unsigned number is
        // never the highest point and always the lowest.
        const auto y = std::uint32_t(imageBase) - std::uint32_t(samples.sample(lead, i));
        highest = std::min(highest, y);
        lowest = std::max(lowest, y);
    }
    return {std::int32_t(highest), std::int32_t(lowest)};
}

void computeIntervalsAfterStep(MeasurementSet& set, int step)
{
    const PointTable& p = set.points;
    // Each kind of step writes only its own interval text. Steps mapped to other computations
    // reach the default case.
    switch (stepComputation(step)) {
    case StepComputation::PWave:
        set.intervals[Interval::P] =
            secondsText(intervalSeconds(p.x(PointTable::PStart), p.x(PointTable::PEnd)));
        break;
    case StepComputation::PRInterval:
        set.intervals[Interval::PRi] =
            secondsText(intervalSeconds(p.x(PointTable::PStart), p.x(PointTable::QrsStart)));
        break;
    case StepComputation::QrsWave:
        set.intervals[Interval::QRS] =
            secondsText(intervalSeconds(p.x(PointTable::QrsStart), p.x(PointTable::QrsEnd)));
        break;
    case StepComputation::QTInterval:
        set.intervals[Interval::QT] =
            secondsText(intervalSeconds(p.x(PointTable::QrsStart), p.x(PointTable::TEnd)));
        break;
    case StepComputation::RateQtcRr: {
        // QT again for QTc; its own text stays as step 5 wrote it.
        const float qt = intervalSeconds(p.x(PointTable::QrsStart), p.x(PointTable::TEnd));
        // R3 minus R1 spans two RR intervals. With d = 400 samples, RR is 400/480 = 0.833 s and
        // the rate is 28800/400 = 72 bpm.
        const std::int64_t d = std::int64_t(p.x(PointTable::R3)) - p.x(PointTable::R1);
        if (d <= 0) {
            // Coinciding or reversed R marks give no rate and no RR to correct QT with.
            set.intervals[Interval::FC].clear();
            set.intervals[Interval::QTc].clear();
            set.intervals[Interval::RR].clear();
            break;
        }
        const float rr = float(static_cast<long double>(d) * kSecondsPerTwoSamples);
        // QT is corrected by the square root of RR in seconds (Bazett): QT 0.400 s with RR 0.833 s
        // gives 0.438 s.
        const float qtc = qt / std::sqrt(rr);
        // Integer division truncates the rate.
        set.intervals[Interval::FC] = QString::asprintf("%d bpm", int(kRateNumerator / d));
        set.intervals[Interval::QTc] = secondsText(qtc);
        set.intervals[Interval::RR] = secondsText(rr);
        break;
    }
    default:
        break;
    }
}

void computeExtremesAfterStep(MeasurementSet& set, const LeadSamples& samples, int step)
{
    PointTable& p = set.points;
    // Each lambda reads the wave's bounds from the x of two slots, then writes the extremes into
    // the max and min slots: D1 into x, aVF into y.
    const auto storeD1 = [&](int maxSlot, int minSlot, int firstSlot, int endSlot) {
        const WaveExtremes e =
            findWaveExtremes(samples, Lead::D1, kD1ImageBase, p.x(firstSlot), p.x(endSlot));
        p.x(maxSlot) = e.highest;
        p.x(minSlot) = e.lowest;
    };
    const auto storeAvf = [&](int maxSlot, int minSlot, int firstSlot, int endSlot) {
        const WaveExtremes e =
            findWaveExtremes(samples, Lead::aVF, kAvfImageBase, p.x(firstSlot), p.x(endSlot));
        p.y(maxSlot) = e.highest;
        p.y(minSlot) = e.lowest;
    };
    switch (stepComputation(step)) {
    case StepComputation::PWave:
        storeD1(PointTable::PMax, PointTable::PMin, PointTable::PStart, PointTable::PEnd);
        break;
    case StepComputation::QrsWave:
        storeD1(PointTable::RMax, PointTable::RMin, PointTable::QrsStart, PointTable::QrsEnd);
        break;
    case StepComputation::TWaveAndAvf:
        storeD1(PointTable::TMax, PointTable::TMin, PointTable::TStart, PointTable::TEnd);
        // The aVF extremes of all three waves are taken only at this step, from P and QRS bounds
        // clicked at earlier steps.
        storeAvf(PointTable::PMax, PointTable::PMin, PointTable::PStart, PointTable::PEnd);
        storeAvf(PointTable::RMax, PointTable::RMin, PointTable::QrsStart, PointTable::QrsEnd);
        storeAvf(PointTable::TMax, PointTable::TMin, PointTable::TStart, PointTable::TEnd);
        break;
    default:
        break;
    }
}

void computeAmplitudeTable(MeasurementSet& set, const LeadSamples& samples)
{
    const PointTable& p = set.points;
    const std::int32_t pStart = p.x(PointTable::PStart);
    const std::int32_t pEnd = p.x(PointTable::PEnd);
    const std::int32_t qrsStart = p.x(PointTable::QrsStart);
    const std::int32_t qrsEnd = p.x(PointTable::QrsEnd);
    const std::int32_t tStart = p.x(PointTable::TStart);
    const std::int32_t tEnd = p.x(PointTable::TEnd);

    AmplitudeSearch search(samples);
    for (int lead = 0; lead < kLeadCount; ++lead) {
        // Every lead is measured against its own sample at the D1 baseline click.
        const std::int32_t base = sampleAt(samples, lead, p.x(PointTable::BaselineD1));
        const auto text = [base](std::uint32_t value) {
            // The value is measured from the lead's baseline sample in 0.1 mm units: 1040 against
            // a base of 1000 gives "+ 4.00".
            return signedMillimetreText(millimetres(std::int64_t(value) - base));
        };
        // aVR is inverted: its P and R waves are the deepest points, its S the highest.
        const bool inverted = lead == leadIndex(Lead::aVR);
        auto& rows = set.amplitudes;
        // Rows hold the P, R, S and T amplitudes. The call order matters, because each maximum
        // sets the peak where the following minimumAfterPeak starts.
        rows[0][lead] =
            text(inverted ? search.minimum(lead, pStart, pEnd) : search.maximum(lead, pStart, pEnd));
        rows[1][lead] =
            text(inverted ? search.minimum(lead, qrsStart, qrsEnd) : search.maximum(lead, qrsStart, qrsEnd));
        rows[2][lead] = text(inverted ? search.maximum(lead, qrsStart, qrsEnd)
                                      : search.minimumAfterPeak(lead, qrsStart, qrsEnd));
        rows[3][lead] =
            text(inverted ? search.minimumAfterPeak(lead, tStart, tEnd) : search.maximum(lead, tStart, tEnd));
    }
}

void computeAxes(MeasurementSet& set)
{
    const PointTable& p = set.points;
    const auto axis = [&p](int maxSlot, int minSlot, AxisWave wave) {
        // Net deflections in pixels, upwards positive.
        const std::int64_t a =
            2 * std::int64_t(p.y(PointTable::BaselineAvf)) - (std::int64_t(p.y(maxSlot)) + p.y(minSlot));
        const std::int64_t d =
            2 * std::int64_t(p.y(PointTable::BaselineD1)) - (std::int64_t(p.x(maxSlot)) + p.x(minSlot));
        const float vertical = float(a);
        const float horizontal = float(d);
        // Both deflections 0 give atan2(0, 0) = 0, shown as "0 °".
        const float angle =
            float(std::atan2(static_cast<long double>(vertical), static_cast<long double>(horizontal)));
        // Upward aVF deflection is the vertical component, so a wave that points straight up in
        // aVF gives +90 degrees.
        const float degrees = float(static_cast<long double>(angle) * 360.0L * kTurnsPerRadian);
        return axisText(degrees, wave);
    };
    set.intervals[Interval::SAP] = axis(PointTable::PMax, PointTable::PMin, AxisWave::P);
    set.intervals[Interval::SAQRS] = axis(PointTable::RMax, PointTable::RMin, AxisWave::QRS);
    set.intervals[Interval::SAT] = axis(PointTable::TMax, PointTable::TMin, AxisWave::T);
}

std::int32_t baselineLevel(const LeadSamples& samples, Lead lead, std::int32_t x)
{
    // An x below 5 gives level 0 without any averaging.
    if (x < 5)
        return 0;
    std::int64_t sum = 0;
    // The heights of the ten samples x-5 through x+4, measured from kStImageBase, are summed and
    // then averaged.
    for (std::int64_t k = std::int64_t(x) - 5; k <= std::int64_t(x) + 4; ++k)
        sum += kStImageBase - sampleAt(samples, leadIndex(lead), k);
    // Samples above 824 around the baseline make the sum negative; dividing it as a signed
    // number keeps the level meaningful (it lies above the trace's base).
    return std::int32_t(sum / 10);
}

void computeStLevels(MeasurementSet& set, const LeadSamples& samples, std::int32_t jx)
{
    PointTable& p = set.points;
    const std::int32_t baselineX = p.x(PointTable::StBaseline);
    for (int lead = 0; lead < kLeadCount; ++lead) {
        // The level is read 20 samples (83 ms) after the J click.
        const std::int32_t pointJ = kStImageBase - sampleAt(samples, lead, std::int64_t(jx) + kStOffset);
        const std::int32_t level = baselineLevel(samples, leadAt(lead), baselineX);
        // Every lead overwrites these slots, so they end up holding the last lead's J height, the
        // click x and the last lead's baseline level.
        p.x(PointTable::JPoint) = pointJ;
        p.y(PointTable::JPoint) = jx;
        p.y(PointTable::StBaseline) = level;
        // The baseline level minus the J height, in 0.1 mm units: a level of 100 with J at 80
        // gives "+ 2.00", positive when J lies below the level.
        set.st[lead] = signedMillimetreText(millimetres(std::int64_t(level) - pointJ));
    }
}

void clearResults(MeasurementSet& set)
{
    // Only the texts are cleared. The point table keeps its clicks and the extremes stored in it.
    for (QString& t : set.intervals)
        t.clear();
    for (auto& row : set.amplitudes) {
        for (QString& t : row)
            t.clear();
    }
    for (QString& t : set.st)
        t.clear();
}

int placedIntervalSteps(const PointTable& points)
{
    const std::int32_t inClickOrder[kIntervalSteps] = {
        points.x(PointTable::PStart),     points.x(PointTable::PEnd),        points.x(PointTable::QrsStart),
        points.x(PointTable::QrsEnd),     points.x(PointTable::TStart),      points.x(PointTable::TEnd),
        points.x(PointTable::R1),         points.x(PointTable::R2),          points.x(PointTable::R3),
        points.y(PointTable::BaselineD1), points.y(PointTable::BaselineAvf),
    };
    int steps = 0;
    for (int k = 0; k < kIntervalSteps; ++k) {
        // The count is one past the last nonzero coordinate, so zeros before a later click still
        // count as steps. A click at coordinate 0 counts as not placed.
        if (inClickOrder[k] != 0)
            steps = k + 1;
    }
    return steps;
}

ResultGroups computeAfterIntervalStep(MeasurementSet& set, const LeadSamples& samples, int step)
{
    computeExtremesAfterStep(set, samples, step);
    computeIntervalsAfterStep(set, step);
    const StepComputation computation = stepComputation(step);
    if (computation == StepComputation::AmplitudeTable)
        computeAmplitudeTable(set, samples);
    else if (computation == StepComputation::Axes)
        computeAxes(set);
    // resultsOf tells the caller which groups of results this step changed.
    return resultsOf(computation);
}

void replayMeasurement(MeasurementSet& set, const LeadSamples& samples, int steps)
{
    clearResults(set);
    // Clamping means a request for more steps than exist replays them all.
    steps = std::clamp(steps, 0, kIntervalSteps);
    for (int step = 0; step < steps; ++step)
        computeAfterIntervalStep(set, samples, step);
    const std::int32_t jx = set.points.y(PointTable::JPoint);
    // The ST levels run only when both the ST baseline x and the J click x, kept in JPoint's y,
    // are nonzero.
    if (set.points.x(PointTable::StBaseline) != 0 && jx != 0)
        computeStLevels(set, samples, jx);
}

void recomputeAfterRestore(MeasurementSet& set, const LeadSamples& samples)
{
    // A set whose P start is not placed has its texts cleared. Otherwise only the amplitude table
    // is recomputed, and the other texts stay as restored.
    if (set.points.x(PointTable::PStart) != 0)
        computeAmplitudeTable(set, samples);
    else
        clearResults(set);
}

} // namespace quorvex
