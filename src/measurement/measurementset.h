#pragma once

#include "app/capture/leadset.h"
#include "measurement/pointtable.h"

#include <QString>

#include <array>

namespace quorvex {

// The ten interval, rate and axis results, in the order the measured-values row keeps them.
enum Interval : int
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

// Captions of the amplitude rows 1..4 of the measured-values table.
inline constexpr int kAmplitudeRows = 4;

// Everything the measurement of one exam produces: the marked points and the results, held as
// the texts shown to the operator. An empty QString is "no result".
struct MeasurementSet
{
    PointTable points;
    std::array<QString, kIntervalCount> intervals;
    // Rows "Onda P", "Onda R", "Onda S", "Onda T" (mm) of every lead.
    std::array<std::array<QString, kLeadCount>, kAmplitudeRows> amplitudes;
    // ST level of every lead.
    std::array<QString, kLeadCount> st;
};

} // namespace quorvex
