#include "delineation/delineator.h"

#include "capture/leadsamples.h"
#include "delineation/beatdetector.h"
#include "delineation/beattemplate.h"
#include "delineation/templatedelineator.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace quorvex {

namespace {

constexpr double kFs = RecordingSignals::kSamplesPerSecond;

int samples(double seconds)
{
    return int(std::lround(seconds * kFs));
}

// The template reaches this far before and after the QRS.
const int kBefore = samples(0.5);
const int kAfter = samples(0.7);
// The QRS window that beats are compared and aligned on, each side of the QRS peak.
const int kQrsHalf = samples(0.1);
// Beats of one shape match at least this well.
constexpr double kSameShape = 0.8;
// Of more than a few peaks, at least this share must have one shape for them to be beats.
constexpr std::size_t kFewBeats = 4;
constexpr double kLeastSameShape = 0.3;
// The alignment looks this many samples either way.
constexpr int kAlignReach = 3;
// A beat keeps to its own stretch: from past the QRS of the beat before to short of the next one.
const int kNeighbourMargin = samples(0.1);
// A beat this much earlier than the usual interval is premature.
constexpr double kPrematureShare = 0.85;
// A shape this much wider than the dominant one (or wider than the longest normal QRS) is
// ventricular.
const int kWider = samples(0.02);
const int kWideQrs = samples(0.12);
// A pacing spike this long before a QRS onset (an atrial spike before its P wave), or this long
// after it, paces the beat.
const double kPacedReach = samples(0.3);
const double kSpikeInQrs = samples(0.02);
// A spike this long before the QRS onset is the stimulus of the ventricles.
const double kStimulusReach = samples(0.06);
// Samples averaged for a baseline knot, each side.
constexpr int kKnotHalf = 2;
// The P wave of a beat is compared with the template's over its span and this much on either side.
const int kPMargin = samples(0.02);
// The atrial activity is looked for from this long after a T end to this long before the next P
// onset, in stretches at least this long, over windows of about one flutter cycle.
const int kStretchMargin = samples(0.02);
const int kShortestStretch = samples(0.1);
const int kAtrialWindow = samples(0.2);

using LeadArray = std::array<Signal, kLeadCount>;

// Baseline knots where the slopes over all the leads are least, in the stretch before each QRS.
std::vector<int> flattestBefore(const Signal& energy, const std::vector<int>& peaks)
{
    std::vector<int> knots;
    const int n = int(energy.size());
    for (int p : peaks) {
        const int lo = std::max(0, p - samples(0.25));
        const int hi = std::min(n - 1, p - samples(0.05));
        if (hi < lo)
            continue;
        int best = lo;
        for (int i = lo; i <= hi; ++i) {
            if (energy[std::size_t(i)] < energy[std::size_t(best)])
                best = i;
        }
        knots.push_back(best);
    }
    return knots;
}

// Every usable lead less the spline through its mean level at the knots.
LeadArray removeBaseline(const RecordingSignals& signals, std::vector<int> knots)
{
    std::sort(knots.begin(), knots.end());
    knots.erase(std::unique(knots.begin(), knots.end()), knots.end());
    LeadArray out;
    const int n = signals.length;
    for (int k = 0; k < kLeadCount; ++k) {
        const LeadSignal& lead = signals.leads[std::size_t(k)];
        if (!lead.usable)
            continue;
        std::vector<double> at, level;
        for (int knot : knots) {
            double sum = 0.0;
            int count = 0;
            for (int i = std::max(0, knot - kKnotHalf); i <= std::min(n - 1, knot + kKnotHalf); ++i) {
                if (!lead.clipped[std::size_t(i)]) {
                    sum += lead.mv[std::size_t(i)];
                    ++count;
                }
            }
            if (count > 0 && (at.empty() || knot > at.back())) {
                at.push_back(knot);
                level.push_back(sum / count);
            }
        }
        if (at.empty()) {
            at.push_back(0.0);
            level.push_back(medianOf(lead.mv));
        }
        const Signal baseline = splineThrough(at, level, n);
        Signal& x = out[std::size_t(k)];
        x.resize(std::size_t(n));
        for (int i = 0; i < n; ++i)
            x[std::size_t(i)] = lead.mv[std::size_t(i)] - baseline[std::size_t(i)];
    }
    return out;
}

// Normalised correlation of two stretches over the usable leads: samples a + o and b + o for
// o = from .. to; samples outside the recording are left out.
double correlation(const LeadArray& x,
                   const std::array<const std::vector<std::uint8_t>*, kLeadCount>& clipped, int a, int b,
                   int from, int to)
{
    // Over the slopes (differences across 2 samples), so that what is left of a wandering baseline
    // does not count.
    double xy = 0.0, xx = 0.0, yy = 0.0;
    for (int k = 0; k < kLeadCount; ++k) {
        const Signal& s = x[std::size_t(k)];
        if (s.empty())
            continue;
        const std::vector<std::uint8_t>& clip = *clipped[std::size_t(k)];
        const int n = int(s.size());
        const int lo = std::max({from, 1 - a, 1 - b});
        const int hi = std::min({to, n - 2 - a, n - 2 - b});
        if (hi < lo)
            continue;
        // A sample at a rail says nothing of the shape; a steady slope (a baseline) neither.
        const auto used = [&](int o) { return !clip[std::size_t(a + o)] && !clip[std::size_t(b + o)]; };
        const auto slopeA = [&](int o) { return s[std::size_t(a + o + 1)] - s[std::size_t(a + o - 1)]; };
        const auto slopeB = [&](int o) { return s[std::size_t(b + o + 1)] - s[std::size_t(b + o - 1)]; };
        double ma = 0.0, mb = 0.0;
        int count = 0;
        for (int o = lo; o <= hi; ++o) {
            if (used(o)) {
                ma += slopeA(o);
                mb += slopeB(o);
                ++count;
            }
        }
        if (count == 0)
            continue;
        ma /= count;
        mb /= count;
        for (int o = lo; o <= hi; ++o) {
            if (!used(o))
                continue;
            const double u = slopeA(o) - ma;
            const double v = slopeB(o) - mb;
            xy += u * v;
            xx += u * u;
            yy += v * v;
        }
    }
    return xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
}

// The same against a template stretch (index j0 + o of each template lead), of the signals or of
// their slopes; `only` picks the leads.
double correlationWith(const LeadArray& x, int a, const BeatTemplate& t, int j0, int from, int to,
                       const std::array<bool, kLeadCount>* only = nullptr, bool slopes = false)
{
    double xy = 0.0, xx = 0.0, yy = 0.0;
    const int step = slopes ? 3 : 0;
    for (int k = 0; k < kLeadCount; ++k) {
        const Signal& s = x[std::size_t(k)];
        if (s.empty() || !t.hasLead(k) || (only && !(*only)[std::size_t(k)]))
            continue;
        const Signal& u = t.lead(k);
        const int n = int(s.size());
        const int lo = std::max({from, -a + step, -j0 + step});
        const int hi = std::min({to, n - 1 - a - step, t.length() - 1 - j0 - step});
        if (hi < lo)
            continue;
        const auto p = [&](int o) {
            const std::size_t i = std::size_t(a + o);
            return slopes ? s[i + 3] - s[i - 3] : s[i];
        };
        const auto q = [&](int o) {
            const std::size_t j = std::size_t(j0 + o);
            return slopes ? u[j + 3] - u[j - 3] : u[j];
        };
        double ma = 0.0, mb = 0.0;
        for (int o = lo; o <= hi; ++o) {
            ma += p(o);
            mb += q(o);
        }
        ma /= (hi - lo + 1);
        mb /= (hi - lo + 1);
        for (int o = lo; o <= hi; ++o) {
            const double pv = p(o) - ma;
            const double qv = q(o) - mb;
            xy += pv * qv;
            xx += pv * pv;
            yy += qv * qv;
        }
    }
    return xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
}

// Beats of one shape, their alignment and the waves of their template.
struct Shape
{
    std::vector<std::size_t> members;
    std::vector<int> anchors;
    std::vector<double> fractions;
    std::vector<double> similarity;
    // How well each beat's P wave matches the template's, over their slopes.
    std::vector<double> pMatch;
    std::vector<bool> ownP;
    TemplateWaves waves;
    // The waves between its beats as a share of its P wave (see atrialActivity).
    std::optional<double> activity;
};

// Groups the beats by shape: the beat most others match starts a group with all that match it.
std::vector<Shape> groupByShape(const LeadArray& x,
                                const std::array<const std::vector<std::uint8_t>*, kLeadCount>& clipped,
                                const std::vector<int>& peaks)
{
    const std::size_t count = peaks.size();
    std::vector<std::vector<double>> same(count, std::vector<double>(count, 1.0));
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = i + 1; j < count; ++j) {
            double best = -1.0;
            for (int lag = -kAlignReach + 1; lag <= kAlignReach - 1; ++lag)
                best = std::max(best, correlation(x, clipped, peaks[i], peaks[j] + lag, -kQrsHalf, kQrsHalf));
            same[i][j] = same[j][i] = best;
        }
    }
    std::vector<bool> taken(count, false);
    std::vector<Shape> shapes;
    for (;;) {
        std::size_t seed = count;
        int seedMatches = -1;
        double seedSum = 0.0;
        for (std::size_t i = 0; i < count; ++i) {
            if (taken[i])
                continue;
            int matches = 0;
            double sum = 0.0;
            for (std::size_t j = 0; j < count; ++j) {
                if (!taken[j] && same[i][j] >= kSameShape) {
                    ++matches;
                    sum += same[i][j];
                }
            }
            if (matches > seedMatches || (matches == seedMatches && sum > seedSum)) {
                seed = i;
                seedMatches = matches;
                seedSum = sum;
            }
        }
        if (seed == count)
            break;
        Shape shape;
        for (std::size_t j = 0; j < count; ++j) {
            if (!taken[j] && same[seed][j] >= kSameShape) {
                shape.members.push_back(j);
                taken[j] = true;
            }
        }
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

// The stretch of beat i that belongs to it, as offsets from its anchor.
TemplateBeat stretchOf(const std::vector<int>& peaks, std::size_t i, int anchor)
{
    TemplateBeat b;
    b.anchor = anchor;
    b.from = i > 0 ? peaks[i - 1] - anchor + kNeighbourMargin : -kBefore;
    b.to = i + 1 < peaks.size() ? peaks[i + 1] - anchor - kNeighbourMargin : kAfter;
    return b;
}

std::array<const Signal*, kLeadCount> pointers(const LeadArray& x)
{
    std::array<const Signal*, kLeadCount> p{};
    for (int k = 0; k < kLeadCount; ++k)
        p[std::size_t(k)] = x[std::size_t(k)].empty() ? nullptr : &x[std::size_t(k)];
    return p;
}

// The swing (highest less lowest) of samples from .. to less their least-squares line, after a
// moving average over 5 samples (21 ms: muscle noise and mains fade, atrial waves stay).
double detrendedSwing(const Signal& x, int from, int to)
{
    Signal y;
    for (int i = from; i <= to; ++i) {
        double sum = 0.0;
        int c = 0;
        for (int j = std::max(0, i - 2); j <= std::min(int(x.size()) - 1, i + 2); ++j) {
            sum += x[std::size_t(j)];
            ++c;
        }
        y.push_back(sum / c);
    }
    const int n = int(y.size());
    if (n < 3)
        return 0.0;
    double mi = 0.5 * (n - 1), my = 0.0;
    for (double v : y)
        my += v;
    my /= n;
    double sxy = 0.0, sxx = 0.0;
    for (int i = 0; i < n; ++i) {
        sxy += (i - mi) * (y[std::size_t(i)] - my);
        sxx += (i - mi) * (i - mi);
    }
    const double b = sxy / sxx;
    double lo = 1e9, hi = -1e9;
    for (int i = 0; i < n; ++i) {
        const double r = y[std::size_t(i)] - my - b * (i - mi);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    return hi - lo;
}

// The atrial activity between the beats of a shape that has a P wave, as a share of its P wave:
// in each stretch from the T end of a beat of the shape to the P onset of the next, the swing of
// every P lead less its trend, over windows of about one flutter cycle (so that a slow drift does
// not count), against the swing of the template's P wave; the median over the beats. Sinus rhythm
// leaves the stretch flat; fibrillation and flutter waves run through it. None when no stretch is
// long enough to tell (a fast rate).
std::optional<double> atrialActivity(const LeadArray& x, const BeatTemplate& t, const Shape& shape,
                                     const std::vector<int>& peaks)
{
    const TemplateWaves& w = shape.waves;
    if (!w.pOn || !w.pEnd || !w.tEnd)
        return std::nullopt;
    std::vector<bool> inShape(peaks.size(), false);
    for (std::size_t m : shape.members)
        inShape[m] = true;
    std::vector<double> shares;
    for (std::size_t i = 0; i < shape.members.size(); ++i) {
        const std::size_t m = shape.members[i];
        if (m == 0 || !inShape[m - 1])
            continue;
        const double at = shape.anchors[i] + shape.fractions[i] - t.before();
        const int from = int(std::ceil(peaks[m - 1] + *w.tEnd - t.before() + kStretchMargin));
        const int to = int(std::floor(at + *w.pOn - kStretchMargin));
        if (to - from < kShortestStretch || from < 0)
            continue;
        const int window = std::min(kAtrialWindow, to - from);
        double between = 0.0, p = 0.0;
        for (int k = 0; k < kLeadCount; ++k) {
            if (!w.pLeads[std::size_t(k)] || x[std::size_t(k)].empty())
                continue;
            std::vector<double> swings;
            for (int w0 = from; w0 + window <= to; w0 += std::max(1, window / 2))
                swings.push_back(detrendedSwing(x[std::size_t(k)], w0, w0 + window));
            between += medianOf(swings);
            p += detrendedSwing(t.lead(k), int(std::floor(*w.pOn)), int(std::ceil(*w.pEnd)));
        }
        if (p > 0.0)
            shares.push_back(between / p);
    }
    if (shares.empty())
        return std::nullopt;
    return medianOf(shares);
}

} // namespace

int countsPerMillivolt(int gainIndex)
{
    switch (gainIndex) {
    case 0:
        return 50;
    case 2:
        return 200;
    default:
        return 100;
    }
}

Delineator::Delineator(DelineationSettings settings) : m_settings(settings) {}

ResultOf<Delineation, DelineationFailure> Delineator::delineate(const LeadSamples& samples, int length,
                                                                int countsPerMillivolt) const
{
    return delineate(prepareSignals(samples, length, countsPerMillivolt));
}

ResultOf<Delineation, DelineationFailure> Delineator::delineate(const RecordingSignals& signals) const
{
    const int n = signals.length;
    if (n < int(kFs))
        return DelineationFailure::TooShort;
    if (signals.usableCount() == 0)
        return DelineationFailure::NoSignal;

    std::vector<std::unique_ptr<WaveletTransform>> owned;
    std::vector<const WaveletTransform*> wavelets(kLeadCount, nullptr);
    for (int k = 0; k < kLeadCount; ++k) {
        if (!signals.leads[std::size_t(k)].usable)
            continue;
        owned.push_back(std::make_unique<WaveletTransform>(signals.leads[std::size_t(k)].mv, 3));
        wavelets[std::size_t(k)] = owned.back().get();
    }
    const BeatDetector detector(signals, wavelets);
    const std::vector<int> peaks = detector.beats();
    if (peaks.empty())
        return DelineationFailure::NoBeat;

    std::vector<double> intervals;
    for (std::size_t i = 1; i < peaks.size(); ++i)
        intervals.push_back(peaks[i] - peaks[i - 1]);
    const double usualInterval = intervals.empty() ? kFs : medianOf(intervals);
    std::vector<double> changes;
    for (std::size_t i = 1; i < intervals.size(); ++i)
        changes.push_back(std::abs(intervals[i] - intervals[i - 1]));
    const double irregularity = changes.empty() ? 0.0 : medianOf(changes) / usualInterval;

    std::array<const std::vector<std::uint8_t>*, kLeadCount> clipped{};
    for (int k = 0; k < kLeadCount; ++k)
        clipped[std::size_t(k)] = &signals.leads[std::size_t(k)].clipped;

    LeadArray corrected = removeBaseline(signals, flattestBefore(detector.energy(), peaks));
    std::vector<Shape> shapes = groupByShape(corrected, clipped, peaks);
    // Peaks of noise have no shape in common; the QRS complexes of a heart mostly do.
    const std::size_t largestShape =
        std::max_element(shapes.begin(), shapes.end(), [](const Shape& a, const Shape& b) {
            return a.members.size() < b.members.size();
        })->members.size();
    if (peaks.size() >= kFewBeats && double(largestShape) < kLeastSameShape * double(peaks.size()))
        return DelineationFailure::NoBeat;

    // Two rounds: the second takes the baseline from the PR segments the first found.
    for (int round = 0; round < 2; ++round) {
        std::vector<int> knots;
        for (Shape& shape : shapes) {
            // Align every member on the median QRS of the shape.
            std::vector<TemplateBeat> qrsBeats;
            for (std::size_t m : shape.members)
                qrsBeats.push_back({peaks[m], -kQrsHalf - kAlignReach, kQrsHalf + kAlignReach});
            const BeatTemplate qrs(pointers(corrected), clipped, qrsBeats, kQrsHalf + kAlignReach,
                                   kQrsHalf + kAlignReach);
            shape.anchors.clear();
            shape.fractions.clear();
            std::vector<TemplateBeat> beats;
            for (std::size_t m : shape.members) {
                std::array<double, 2 * kAlignReach + 1> c{};
                int best = 0;
                for (int lag = -kAlignReach; lag <= kAlignReach; ++lag) {
                    c[std::size_t(lag + kAlignReach)] =
                        correlationWith(corrected, peaks[m] + lag, qrs, qrs.before(), -kQrsHalf, kQrsHalf);
                    if (c[std::size_t(lag + kAlignReach)] > c[std::size_t(best + kAlignReach)])
                        best = lag;
                }
                double fraction = 0.0;
                if (best > -kAlignReach && best < kAlignReach) {
                    const Signal around{c[std::size_t(best + kAlignReach - 1)],
                                        c[std::size_t(best + kAlignReach)],
                                        c[std::size_t(best + kAlignReach + 1)]};
                    fraction = parabolicPeak(around, 1) - 1.0;
                }
                shape.anchors.push_back(peaks[m] + best);
                shape.fractions.push_back(fraction);
                beats.push_back(stretchOf(peaks, m, peaks[m] + best));
            }
            const BeatTemplate t(pointers(corrected), clipped, beats, kBefore, kAfter);
            shape.waves = TemplateDelineator(t, m_settings, usualInterval).delineate();
            const TemplateWaves& w = shape.waves;

            shape.similarity.clear();
            for (std::size_t i = 0; i < shape.members.size(); ++i)
                shape.similarity.push_back(
                    correlationWith(corrected, shape.anchors[i], t, t.before(), -kQrsHalf, kQrsHalf));
            shape.pMatch.assign(shape.members.size(), 0.0);
            if (w.pOn && w.pEnd) {
                // Fibrillation waves do not keep their time to the QRS, P waves do.
                const int from = int(std::floor(*w.pOn)) - kPMargin - t.before();
                const int to = int(std::ceil(*w.pEnd)) + kPMargin - t.before();
                for (std::size_t i = 0; i < shape.members.size(); ++i)
                    shape.pMatch[i] = correlationWith(corrected, shape.anchors[i] + from, t,
                                                      t.before() + from, 0, to - from, &w.pLeads, true);
            }
            if (round == 1)
                shape.activity = atrialActivity(corrected, t, shape, peaks);
            // The next baseline knots: the middle of the PR segment, or just before the QRS.
            if (w.qrsFound) {
                const double knot = w.pEnd ? 0.5 * (*w.pEnd + w.qrsOn) : w.qrsOn - samples(0.03);
                for (int anchor : shape.anchors)
                    knots.push_back(anchor + int(std::lround(knot)) - t.before());
            }
        }
        if (round == 0)
            corrected = removeBaseline(signals, knots);
    }

    // The dominant shape: the most beats, the narrower QRS on a tie.
    std::size_t dominant = 0;
    for (std::size_t s = 1; s < shapes.size(); ++s) {
        const auto width = [&](std::size_t i) { return shapes[i].waves.qrsEnd - shapes[i].waves.qrsOn; };
        if (!shapes[s].waves.qrsFound)
            continue;
        if (!shapes[dominant].waves.qrsFound || shapes[s].members.size() > shapes[dominant].members.size() ||
            (shapes[s].members.size() == shapes[dominant].members.size() && width(s) < width(dominant)))
            dominant = s;
    }
    const double dominantWidth = shapes[dominant].waves.qrsEnd - shapes[dominant].waves.qrsOn;

    // A shape has P waves of its own when its beats' P waves match its template's; in an irregular
    // rhythm (atrial fibrillation) they must match better. A shape of one or two beats cannot show
    // it and follows the dominant shape.
    const double needed = irregularity > m_settings.irregularRhythm ? m_settings.pConsistencyIrregular
                                                                    : m_settings.pConsistency;
    // A beat is paced when a pacing spike comes before its QRS (or at its very start).
    const auto paced = [&](double qrsOn) {
        return std::any_of(signals.pacingSpikes.begin(), signals.pacingSpikes.end(), [&](int spike) {
            return spike >= qrsOn - kPacedReach && spike <= qrsOn + kSpikeInQrs;
        });
    };
    // Paced beats have a P wave only when it matches as well as in an irregular rhythm.
    const auto mostlyPaced = [&](const Shape& shape) {
        std::size_t count = 0;
        for (std::size_t i = 0; i < shape.members.size(); ++i)
            count += paced(shape.anchors[i] + shape.fractions[i] - kBefore + shape.waves.qrsOn);
        return 2 * count > shape.members.size();
    };
    const auto hasOwnP = [&](const Shape& shape) {
        const double share = mostlyPaced(shape) ? std::max(needed, m_settings.pConsistencyIrregular) : needed;
        return shape.waves.pOn && shape.members.size() >= 3 && medianOf(shape.pMatch) >= share;
    };
    // Atrial fibrillation or flutter: between the beats (from a T end to the next P wave) the atrial
    // waves are as large as the P wave found, which is then one of them.
    const bool atrialWaves =
        shapes[dominant].activity && *shapes[dominant].activity >= m_settings.atrialActivity;
    const bool dominantP = hasOwnP(shapes[dominant]) && !atrialWaves;
    for (Shape& shape : shapes) {
        const bool p =
            shape.waves.pOn && !atrialWaves && (shape.members.size() >= 3 ? hasOwnP(shape) : dominantP);
        shape.ownP.assign(shape.members.size(), false);
        for (std::size_t i = 0; i < shape.members.size(); ++i)
            shape.ownP[i] = p && shape.pMatch[i] >= m_settings.pBeatConsistency;
    }

    Delineation result;
    result.length = n;
    std::vector<std::pair<int, BeatWaves>> beats;
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        const Shape& shape = shapes[s];
        const TemplateWaves& w = shape.waves;
        if (!w.qrsFound)
            continue;
        const double width = w.qrsEnd - w.qrsOn;
        const bool ventricular = s != dominant && (width >= dominantWidth + kWider || width >= kWideQrs);
        for (std::size_t i = 0; i < shape.members.size(); ++i) {
            const double at = shape.anchors[i] + shape.fractions[i] - kBefore;
            BeatWaves b;
            b.beatClass = ventricular ? BeatClass::Ventricular : BeatClass::Normal;
            b.qrsOn = at + w.qrsOn;
            b.qrsEnd = at + w.qrsEnd;
            b.r = at + w.r;
            if (paced(b.qrsOn)) {
                b.beatClass = BeatClass::Paced;
                // A paced QRS is measured from its stimulus.
                const double found = b.qrsOn;
                for (int spike : signals.pacingSpikes) {
                    if (spike >= found - kStimulusReach && spike <= found + kSpikeInQrs)
                        b.qrsOn = spike;
                }
            }
            if (w.tOn && w.tEnd) {
                b.tOn = at + *w.tOn;
                b.tEnd = at + *w.tEnd;
            }
            if (!ventricular && shape.ownP[i] && w.pOn && w.pEnd) {
                b.pOn = at + *w.pOn;
                b.pEnd = at + *w.pEnd;
            }
            b.similarity = shape.similarity[i];
            beats.emplace_back(peaks[shape.members[i]], b);
        }
    }
    std::sort(beats.begin(), beats.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < beats.size(); ++i) {
        BeatWaves& b = beats[i].second;
        if (b.beatClass == BeatClass::Normal && i > 0 &&
            beats[i].first - beats[i - 1].first < kPrematureShare * usualInterval)
            b.beatClass = BeatClass::Premature;
        result.beats.push_back(b);
    }
    if (result.beats.empty())
        return DelineationFailure::NoBeat;
    return result;
}

bool Delineation::isComplete(const BeatWaves& beat) const
{
    const double last = length - 1;
    if (beat.qrsOn < 0.0 || !beat.hasT() || *beat.tEnd > last)
        return false;
    return !beat.hasP() || *beat.pOn >= 0.0;
}

} // namespace quorvex
