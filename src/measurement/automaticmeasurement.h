#pragma once

#include "capture/leadset.h"
#include "delineation/delineation.h"
#include "delineation/delineationfailure.h"
#include "measurement/measurementsteps.h"
#include "platform/result.h"

#include <QPoint>

#include <array>
#include <cstddef>

namespace quorvex {

class LeadSamples;

// The points an automatic measurement clicks, in picture coordinates: the eleven of the interval
// page in click order (P onset, P end, QRS onset, S end, T onset, T end, three R peaks, the D1 and
// aVF baselines), then the ST page's baseline and J point.
struct AutomaticMarks
{
    std::array<QPoint, kIntervalStepCount> intervals{};
    std::array<QPoint, kStStepCount> st{};
    // The beat measured: its place among the delineated beats, and whether it has a P wave (when not,
    // both P marks sit at the QRS onset).
    std::size_t beat = 0;
    bool hasP = true;

    bool operator==(const AutomaticMarks&) const = default;
};

// Places the marks of an automatic measurement on a recording: the recording is delineated, the
// representative beat chosen (a beat of the dominant shape on time, wholly inside the eight seconds
// of the measurement picture, followed by two more beats there, without a premature or ventricular
// beat among them if there is such a choice, and the closest to its template), and each mark put
// where a click at that sample on the trace would put it: with the free cursor off the horizontal
// line rides on the trace, and the marks are made so, whichever the cursor. The three baselines
// share one sample of the isoelectric PR segment (the middle of P end and QRS onset; without a P
// wave, 30 ms before the QRS onset): the sample there whose D1 and aVF lie nearest their segment's
// median, so that one sample of the trace stands for the segment's level.
class AutomaticMeasurement
{
public:
    explicit AutomaticMeasurement(const LeadSamples& samples);

    // Delineates the recording at the device's gain (counts per millivolt) and places the marks; the
    // ST page's points ride on `stLead`.
    ResultOf<AutomaticMarks, DelineationFailure> place(int countsPerMillivolt, Lead stLead) const;

    // The same for a recording already delineated.
    ResultOf<AutomaticMarks, DelineationFailure> place(const Delineation& delineation, Lead stLead) const;

    // The beat whose waves the marks take, when the recording has one.
    static ResultOf<std::size_t, DelineationFailure> representativeBeat(const Delineation& delineation);

private:
    QPoint onTrace(Lead lead, int imageBase, int x) const;
    int baselineSample(const BeatWaves& beat) const;

    const LeadSamples& m_samples;
};

} // namespace quorvex
