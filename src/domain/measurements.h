#pragma once

#include "capture/leadset.h"
#include "domain/fieldvalue.h"
#include "domain/pointtable.h"

#include <QString>

#include <array>
#include <optional>

namespace quorvex::domain {

// The ten interval, rate and axis results, in the order the measured-values row keeps them.
enum class Interval : int
{
    P,
    PRi,
    QRS,
    QT,
    QTc,
    RR,
    FC,
    SAP,
    SAQRS,
    SAT
};
inline constexpr int kIntervalCount = 10;

template <typename T>
using PerInterval = EnumArray<T, Interval, kIntervalCount>;

// What a result measures: seconds (the intervals), beats per minute (the rate), degrees (the
// frontal axes of the P, QRS and T waves).
enum class IntervalUnit
{
    Seconds,
    BeatsPerMinute,
    Degrees
};
enum class AxisWave
{
    P,
    QRS,
    T
};
constexpr IntervalUnit unitOf(Interval i)
{
    if (i == Interval::FC)
        return IntervalUnit::BeatsPerMinute;
    return i >= Interval::SAP ? IntervalUnit::Degrees : IntervalUnit::Seconds;
}
// The wave of an axis result (SAP, SAQRS, SAT).
constexpr AxisWave axisWaveOf(Interval i)
{
    return i == Interval::SAP ? AxisWave::P : i == Interval::SAQRS ? AxisWave::QRS : AxisWave::T;
}

// The amplitude rows: the P, R, S and T waves.
inline constexpr int kAmplitudeRows = 4;

// Everything the measurement of one exam produces: the marked points and the results as numbers.
// An absent value is a result not measured. Measured values stay float: the computations work in
// float and their texts are printed from it, so a wider type would change a digit somewhere.
struct Measurements
{
    PointTable points;
    PerInterval<FieldValue<float>> intervals;                          // s, bpm or degrees
    std::array<PerLead<FieldValue<float>>, kAmplitudeRows> amplitudes; // mm
    PerLead<FieldValue<float>> st;                                     // mm
    // The measured-values table shows the SÂT text twice more after the results; a cell that arrived
    // holding another text (an exam file changed by hand) keeps that text here.
    std::array<std::optional<QString>, 2> satRepeatsAsArrived;

    bool operator==(const Measurements&) const = default;
};

} // namespace quorvex::domain
