#pragma once

#include "measurement/measurementset.h"
#include "measurement/measurementsteps.h"

#include <QString>

#include <cstdint>

namespace quorvex {

class LeadSamples;

// The computations the measurement clicks trigger. Points may come from a damaged or crafted exam
// file, so every sample index derived from them is kept inside the lead's 10000 samples: single
// reads outside give 0 and search ranges are clamped to [0, 10000).

// Amplitudes and ST levels: "+12.30", "+ 1.20", "- 0.50", "-10.00"; 0 gives "+ 0.00".
QString signedMillimetreText(float millimetres);

// Interval text "%4.3fs", for example "0.417s".
QString secondsText(float seconds);

// Frontal axis text: "0 °" inside (-1, 1), else "+ 60°" / "- 30°". The QRS axis shows a negative
// axis 20 degrees further out (-30 is "- 50°").
enum class AxisWave
{
    P,
    QRS,
    T
};
QString axisText(float degrees, AxisWave wave);

// Highest (smallest image y) and lowest (largest image y) point of one lead over [first, end),
// the y values compared as unsigned 32-bit numbers. An empty range leaves 2000 and 0.
struct WaveExtremes
{
    std::int32_t highest = 2000;
    std::int32_t lowest = 0;
};
WaveExtremes findWaveExtremes(const LeadSamples& samples, Lead lead, std::int32_t imageBase,
                              std::int32_t first, std::int32_t end);

// Results of the interval page after the click of `step` (0..10), as the step table says: the P,
// PRi, QRS and QT intervals after steps 1, 2, 3 and 5; heart rate, QTc and RR after step 8. Other
// steps compute nothing here.
void computeIntervalsAfterStep(MeasurementSet& set, int step);

// Extremes of the P, QRS and T waves stored in the point table after steps 1, 3 and 6.
void computeExtremesAfterStep(MeasurementSet& set, const LeadSamples& samples, int step);

// Amplitude rows "Onda P", "Onda R", "Onda S", "Onda T" of all twelve leads, relative to each
// lead's sample at the D1 baseline click.
void computeAmplitudeTable(MeasurementSet& set, const LeadSamples& samples);

// The frontal axes SÂP, SÂQRS and SÂT from the extremes in D1 and aVF and their baselines.
void computeAxes(MeasurementSet& set);

// Mean of 824 - s over the ten samples x-5 .. x+4 of a lead, truncated; 0 for x below 5.
std::int32_t baselineLevel(const LeadSamples& samples, Lead lead, std::int32_t x);

// ST level of every lead for a J click at x = jx, against the ST baseline click's x. Leaves the
// J point and baseline level of V6 in the point table.
void computeStLevels(MeasurementSet& set, const LeadSamples& samples, std::int32_t jx);

// Empties every result text; the point table is left alone.
void clearResults(MeasurementSet& set);

// Number of interval-page clicks a point table records (0..11): one past the last non-zero slot
// taken in click order.
int placedIntervalSteps(const PointTable& points);

inline constexpr int kIntervalSteps = 11;

// After a stored exam is restored: when the start of the P wave is marked ("Ponto0" not 0) the
// amplitude table is measured again from the points and samples (the stored interval and ST texts
// stay); otherwise every result is cleared.
void recomputeAfterRestore(MeasurementSet& set, const LeadSamples& samples);

// Everything the click of interval step `step` (0..10) computes, in this order: the wave extremes,
// the intervals, and after step 9 the amplitude table, after step 10 the axes. Returns the results
// it wrote.
ResultGroups computeAfterIntervalStep(MeasurementSet& set, const LeadSamples& samples, int step);

// Clears the results, then recomputes from the point table what the clicks of the first `steps`
// interval steps compute, in click order, and the ST levels when an ST baseline and a J point are
// both recorded.
void replayMeasurement(MeasurementSet& set, const LeadSamples& samples, int steps = kIntervalSteps);

} // namespace quorvex
