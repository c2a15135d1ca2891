/*
 * Judges one delineation against a reference by matching each reference beat to the nearest found
 * beat by QRS centre, then keeps per-fiducial timing errors in ms along with QRS and P-wave
 * counts. add is called once per recording, and merge pools those per-recording scores into a
 * total. The statistics, goal check and Markdown table are then read from the pooled errors and
 * counters.
 */
#include "score.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quorvex::scoring {

namespace {

// At 240 samples per second, one sample is about 4.17 ms.
constexpr double kMsPerSample = 1000.0 / 240.0;
// A beat found this close to a reference QRS (samples, 150 ms) is that beat.
constexpr double kMatchSamples = 36.0;

} // namespace

// Uses the R peak when present, else the middle of the QRS onset and end (onset 100 and end 120
// give 110), else whichever of the two exists, else 0.
double BeatPoints::qrsCentre() const
{
    if (at[RPeak])
        return *at[RPeak];
    if (at[QrsOn] && at[QrsEnd])
        return 0.5 * (*at[QrsOn] + *at[QrsEnd]);
    return at[QrsOn].value_or(at[QrsEnd].value_or(0.0));
}

void Score::add(const std::vector<BeatPoints>& reference, const std::vector<BeatPoints>& found, double from,
                double to)
{
    // Matching is greedy in reference order: each reference beat takes the nearest unused found
    // beat within 36 samples. Because the comparison is strict, a tie keeps the earlier found
    // beat, and a found beat taken earlier cannot match a later reference.
    std::vector<bool> used(found.size(), false);
    for (const BeatPoints& ref : reference) {
        const double c = ref.qrsCentre();
        int best = -1;
        for (std::size_t i = 0; i < found.size(); ++i) {
            const double d = std::abs(found[i].qrsCentre() - c);
            if (!used[i] && d <= kMatchSamples &&
                (best < 0 || d < std::abs(found[std::size_t(best)].qrsCentre() - c)))
                best = int(i);
        }
        if (best < 0) {
            ++m_falseNegatives;
            continue;
        }
        used[std::size_t(best)] = true;
        ++m_truePositives;
        const BeatPoints& f = found[std::size_t(best)];
        for (int k = 0; k < kFiducials; ++k) {
            if (ref.at[std::size_t(k)] && f.at[std::size_t(k)]) {
                // An error is found minus reference, in ms; for example, found 102 against
                // reference 100 gives +8.33 ms.
                m_errors[std::size_t(k)].push_back((*f.at[std::size_t(k)] - *ref.at[std::size_t(k)]) *
                                                   kMsPerSample);
            }
        }
        // Beats whose P is unknown are not judged for P. In fibrillation, any found P onset
        // counts. A P miss needs the found beat to have a QRS onset. A found P onset where the
        // reference has none counts as a false P.
        if (ref.pUnknown) {
        } else if (ref.fibrillation) {
            ++m_fibrillationBeats;
            if (f.at[POn])
                ++m_pInFibrillation;
        } else if (ref.at[POn] && !f.at[POn] && f.at[QrsOn]) {
            ++m_pMissed;
        } else if (!ref.at[POn] && f.at[POn]) {
            ++m_pFalse;
        }
    }
    // Unmatched found beats count as false positives only when their QRS centre lies within
    // from–to.
    for (std::size_t i = 0; i < found.size(); ++i) {
        const double c = found[i].qrsCentre();
        if (!used[i] && c >= from && c <= to)
            ++m_falsePositives;
    }
}

void Score::merge(const Score& other)
{
    for (int k = 0; k < kFiducials; ++k)
        m_errors[std::size_t(k)].insert(m_errors[std::size_t(k)].end(),
                                        other.m_errors[std::size_t(k)].begin(),
                                        other.m_errors[std::size_t(k)].end());
    m_truePositives += other.m_truePositives;
    m_falseNegatives += other.m_falseNegatives;
    m_falsePositives += other.m_falsePositives;
    m_pMissed += other.m_pMissed;
    m_pFalse += other.m_pFalse;
    m_pInFibrillation += other.m_pInFibrillation;
    m_fibrillationBeats += other.m_fibrillationBeats;
}

double Score::sensitivity() const
{
    const int all = m_truePositives + m_falseNegatives;
    // With no beats at all, the figure is 100 rather than a division by zero.
    return all ? 100.0 * m_truePositives / all : 100.0;
}

double Score::predictivity() const
{
    const int all = m_truePositives + m_falsePositives;
    return all ? 100.0 * m_truePositives / all : 100.0;
}

double Score::meanMs(Fiducial f) const
{
    const auto& e = m_errors[std::size_t(f)];
    if (e.empty())
        return 0.0;
    double sum = 0.0;
    for (double v : e)
        sum += v;
    return sum / double(e.size());
}

double Score::sdMs(Fiducial f) const
{
    const auto& e = m_errors[std::size_t(f)];
    // This is the sample SD (dividing by n − 1), so fewer than two errors give 0.
    if (e.size() < 2)
        return 0.0;
    const double m = meanMs(f);
    double sum = 0.0;
    for (double v : e)
        sum += (v - m) * (v - m);
    return std::sqrt(sum / double(e.size() - 1));
}

bool Score::meetsGoals() const
{
    for (int k = 0; k < kFiducials; ++k) {
        const auto f = Fiducial(k);
        // Fiducials with no errors, or with a CSE tolerance of 0, are not checked here.
        if (m_errors[std::size_t(k)].empty() || kCseToleranceMs[std::size_t(k)] == 0.0)
            continue;
        const double meanLimit = f == TEnd ? 10.0 : 5.0;
        if (std::abs(meanMs(f)) > meanLimit || sdMs(f) > kCseToleranceMs[std::size_t(k)])
            return false;
    }
    return sensitivity() >= 99.5 && predictivity() >= 99.5 && m_pInFibrillation == 0;
}

QString Score::table(const QString& title) const
{
    QString t =
        QStringLiteral("%1\n\n| point | beats | mean (ms) | SD (ms) | goal |\n|---|---:|---:|---:|---|\n")
            .arg(title);
    for (int k = 0; k < kFiducials; ++k) {
        const auto f = Fiducial(k);
        const double tolerance = kCseToleranceMs[std::size_t(k)];
        const QString goal =
            tolerance > 0.0
                ? QStringLiteral("mean within ±%1, SD ≤ %2").arg(f == TEnd ? 10 : 5).arg(tolerance, 0, 'f', 1)
                : (f == TOn ? QStringLiteral("mean within ±5") : QStringLiteral("—"));
        t += QStringLiteral("| %1 | %2 | %3 | %4 | %5 |\n")
                 .arg(QString::fromLatin1(kFiducialNames[std::size_t(k)].data(),
                                          qsizetype(kFiducialNames[std::size_t(k)].size())))
                 .arg(m_errors[std::size_t(k)].size())
                 .arg(meanMs(f), 0, 'f', 1)
                 .arg(sdMs(f), 0, 'f', 1)
                 .arg(goal);
    }
    t += QStringLiteral(
             "\nQRS: sensitivity %1 %, positive predictivity %2 % (%3 beats, %4 missed, %5 false).\n")
             .arg(sensitivity(), 0, 'f', 2)
             .arg(predictivity(), 0, 'f', 2)
             .arg(m_truePositives + m_falseNegatives)
             .arg(m_falseNegatives)
             .arg(m_falsePositives);
    t += QStringLiteral("P waves: %1 missed, %2 found where there is none; %3 reported in %4 beats of atrial "
                        "fibrillation or flutter.\n")
             .arg(m_pMissed)
             .arg(m_pFalse)
             .arg(m_pInFibrillation)
             .arg(m_fibrillationBeats);
    return t;
}

} // namespace quorvex::scoring
