#pragma once

#include "capture/leadset.h"
#include "measurement/pointtable.h"

#include <QString>

#include <array>

namespace quorvex {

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

// One value per interval result, indexed by the result or by its position.
template <typename T>
using PerInterval = EnumArray<T, Interval, kIntervalCount>;

// Captions of the amplitude rows 1..4 of the measured-values table.
inline constexpr int kAmplitudeRows = 4;

// Everything the measurement of one exam produces: the marked points and the results, held as
// the texts shown to the operator. An empty QString is "no result".
struct MeasurementSet
{
    PointTable points;
    PerInterval<QString> intervals;
    // Rows "Onda P", "Onda R", "Onda S", "Onda T" (mm) of every lead.
    std::array<PerLead<QString>, kAmplitudeRows> amplitudes;
    // ST level of every lead.
    PerLead<QString> st;
};

} // namespace quorvex
