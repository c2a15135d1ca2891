#pragma once

#include "capture/leadset.h"
#include "measurement/pointtable.h"

#include <QFlags>
#include <QPoint>

#include <array>
#include <cstdint>

namespace quorvex {

// The two pages of measurement mode.
enum class MeasurementPage
{
    Intervals = 0, // "Intervalos"
    StLevel = 1,   // "Desnível ST"
};

// The measurement picture: one pixel across is one sample (1/240 s) from the first sample of the
// recording, one pixel down is one sample unit (0.1 mm).
inline constexpr int kPictureWidth = 3000;
inline constexpr int kPictureHeight = 1000;
// Columns of the first build of the picture (8 s); the scroll range ends so that the last of them
// is the last column shown.
inline constexpr int kEightSecondColumns = 1920;

// Image y of a sample s on the interval page: D1 at 724 - s, aVF at 944 - s; on the ST page the
// lead shown at 824 - s.
inline constexpr std::int32_t kD1ImageBase = 724;
inline constexpr std::int32_t kAvfImageBase = 944;
inline constexpr std::int32_t kStImageBase = 824;

// A lead drawn on the measurement picture: y = base - sample, limited to 0 .. bottom.
struct PictureTrace
{
    Lead lead;
    int base;
    int bottom;
};
inline constexpr std::array<PictureTrace, 2> kIntervalPageTraces = {{
    {Lead::D1, kD1ImageBase, 1000},
    {Lead::aVF, kAvfImageBase, 800},
}};
inline constexpr int kStTraceBottom = 1000;

// How a mark is drawn in red on the measurement picture around the point clicked (x, y).
enum class MarkShape
{
    P,        // label at (x - 3, y + 50); vertical line (x, y - 50)-(x, y + 50)
    R,        // label at (x - 10, y - 25); vertical line (x, y - 10)-(x, y + 50)
    Baseline, // label at (x - 10, y - 15); horizontal line (x - 20, y)-(x + 20, y)
    J,        // label at (x + 2, y - 50); vertical line (x, y - 50)-(x, y + 50)
    PointY,   // label at (x + 21, y - 30); vertical line (x + 20, y - 30)-(x + 20, y + 30)
};

// The line of a mark and the top-left corner of its label, as offsets from the point clicked.
struct MarkGeometry
{
    QPoint lineFrom;
    QPoint lineTo;
    QPoint label;
};
inline constexpr std::array<MarkGeometry, 5> kMarkGeometry = {{
    {{0, -50}, {0, 50}, {-3, 50}},    // P
    {{0, -10}, {0, 50}, {-10, -25}},  // R
    {{-20, 0}, {20, 0}, {-10, -15}},  // Baseline
    {{0, -50}, {0, 50}, {2, -50}},    // J
    {{20, -30}, {20, 30}, {21, -30}}, // PointY
}};
constexpr const MarkGeometry& markGeometry(MarkShape shape)
{
    return kMarkGeometry[std::size_t(shape)];
}

// What the click of a step computes.
enum class StepComputation
{
    None,
    PWave,          // P interval; highest and lowest point of P in D1 (MaxPD1, MinPD1)
    PRInterval,     // PRi interval
    QrsWave,        // QRS interval; MaxRD1, MinRD1
    QTInterval,     // QT interval
    TWaveAndAvf,    // MaxTD1, MinTD1, then the extremes of P, QRS and T in aVF
    RateQtcRr,      // heart rate, QTc and RR
    AmplitudeTable, // rows "Onda P" .. "Onda T" of every lead
    Axes,           // SÂP, SÂQRS, SÂT, in this order
    StLevels,       // the ST level of all twelve leads
};

// The results shown to the operator, by the places that show them.
enum class ResultGroup
{
    Intervals = 1,  // the ten interval, rate and axis texts
    Amplitudes = 2, // the amplitude rows of the measured-values table
    StLevels = 4,   // the twelve ST texts
};
Q_DECLARE_FLAGS(ResultGroups, ResultGroup)
Q_DECLARE_OPERATORS_FOR_FLAGS(ResultGroups)

// The results a computation writes; the extremes are points, not results.
constexpr ResultGroups resultsOf(StepComputation computation)
{
    switch (computation) {
    case StepComputation::PWave:
    case StepComputation::PRInterval:
    case StepComputation::QrsWave:
    case StepComputation::QTInterval:
    case StepComputation::RateQtcRr:
    case StepComputation::Axes:
        return ResultGroup::Intervals;
    case StepComputation::AmplitudeTable:
        return ResultGroup::Amplitudes;
    case StepComputation::StLevels:
        return ResultGroup::StLevels;
    case StepComputation::None:
    case StepComputation::TWaveAndAvf:
        break;
    }
    return {};
}

// One click of a page: what the operator is asked while it waits, where the clicked point is kept
// (its x in row X, its y in row Y of the slot), the mark drawn, what the click computes, and the
// lead the horizontal cursor line follows afterwards when the free cursor is off.
struct MeasurementStep
{
    const char* prompt; // UTF-8
    PointTable::Slot slot;
    MarkShape mark;
    const char* label;
    StepComputation computes;
    Lead snapAfter;
};

// The "Intervalos" page, in click order.
inline constexpr int kIntervalStepCount = 11;
inline constexpr std::array<MeasurementStep, kIntervalStepCount> kIntervalStepTable = {{
    {"Posicione cursor no inicio da P", PointTable::PStart, MarkShape::P, "P", StepComputation::None,
     Lead::D1},
    {"Posicione cursor no final da P", PointTable::PEnd, MarkShape::P, "P", StepComputation::PWave, Lead::D1},
    {"Posicione cursor no inicio do complexo QRS", PointTable::QrsStart, MarkShape::P, "Q",
     StepComputation::PRInterval, Lead::D1},
    {"Posicione cursor no final da S", PointTable::QrsEnd, MarkShape::P, "S", StepComputation::QrsWave,
     Lead::D1},
    {"Posicione cursor no inicio da T", PointTable::TStart, MarkShape::P, "T", StepComputation::None,
     Lead::D1},
    {"Posicione cursor no final da T", PointTable::TEnd, MarkShape::P, "T", StepComputation::QTInterval,
     Lead::D1},
    {"Posicione cursor na primeira RR", PointTable::R1, MarkShape::R, "RR1", StepComputation::TWaveAndAvf,
     Lead::D1},
    {"Posicione cursor na segunda RR", PointTable::R2, MarkShape::R, "RR2", StepComputation::None, Lead::D1},
    {"Posicione cursor na terceira RR", PointTable::R3, MarkShape::R, "RR3", StepComputation::RateQtcRr,
     Lead::D1},
    {"Posicione cursor na linha base D1", PointTable::BaselineD1, MarkShape::Baseline, "Linha D1",
     StepComputation::AmplitudeTable, Lead::aVF},
    {"Posicione cursor na linha Base de aVF", PointTable::BaselineAvf, MarkShape::Baseline, "Linha aVF",
     StepComputation::Axes, Lead::aVF},
}};
// The prompt once every interval point is placed.
inline constexpr const char* kIntervalsDonePrompt = "Fim de medições de intervalos";

// The "Desnível ST" page: the baseline, then the J point, which measures the ST level of every
// lead 20 samples to its right (the "Pto Y" line) and is drawn with that line beside it. Its
// slot names where the J point is kept: its x in row Y (`PontoXJ`), the level of V6 in row X.
inline constexpr int kStStepCount = 2;
inline constexpr std::array<MeasurementStep, kStStepCount> kStStepTable = {{
    {"Posicione cursor na linha base", PointTable::StBaseline, MarkShape::Baseline, "Linha base",
     StepComputation::None, Lead::D1},
    {"Posicione cursor no ponto J", PointTable::JPoint, MarkShape::J, "J", StepComputation::StLevels,
     Lead::D1},
}};
inline constexpr const char* kPointYLabel = "Pto Y";
inline constexpr const char* kStMeasuredPrompt = "Desnivel ST medido";
// Waiting prompts of the ST page once it is measured (two blanks), and after any further click
// (three blanks).
inline constexpr const char* kStWaitingDonePrompt = "  ";
inline constexpr const char* kStClickedDonePrompt = "   ";
// Samples between the J point and where the ST level is taken.
inline constexpr int kStOffset = 20;

} // namespace quorvex
