#pragma once

#include "capture/leadset.h"
#include "measurement/pointtable.h"

#include <array>

namespace quorvex {

// The two pages of measurement mode.
enum class MeasurementPage
{
    Intervals = 0, // "Intervalos"
    StLevel = 1,   // "Desnível ST"
};

// How a mark is drawn in red on the measurement picture around the point clicked (x, y).
enum class MarkShape
{
    P,        // label at (x - 3, y + 50); vertical line (x, y - 50)-(x, y + 50)
    R,        // label at (x - 10, y - 25); vertical line (x, y - 10)-(x, y + 50)
    Baseline, // label at (x - 10, y - 15); horizontal line (x - 20, y)-(x + 20, y)
    J,        // label at (x + 2, y - 50); vertical line (x, y - 50)-(x, y + 50)
    PointY,   // label at (x + 21, y - 30); vertical line (x + 20, y - 30)-(x + 20, y + 30)
};

// One click of a page: what the operator is asked while it waits, where the clicked point is kept
// (its x in row X, its y in row Y of the slot), the mark drawn, and the lead the horizontal cursor
// line follows afterwards when the free cursor is off.
struct MeasurementStep
{
    const char* prompt; // UTF-8
    PointTable::Slot slot;
    MarkShape mark;
    const char* label;
    Lead snapAfter;
};

// The "Intervalos" page, in click order; the computations each click triggers are those of
// computeAfterIntervalStep.
inline constexpr int kIntervalStepCount = 11;
inline constexpr std::array<MeasurementStep, kIntervalStepCount> kIntervalStepTable = {{
    {"Posicione cursor no inicio da P", PointTable::PStart, MarkShape::P, "P", Lead::D1},
    {"Posicione cursor no final da P", PointTable::PEnd, MarkShape::P, "P", Lead::D1},
    {"Posicione cursor no inicio do complexo QRS", PointTable::QrsStart, MarkShape::P, "Q", Lead::D1},
    {"Posicione cursor no final da S", PointTable::QrsEnd, MarkShape::P, "S", Lead::D1},
    {"Posicione cursor no inicio da T", PointTable::TStart, MarkShape::P, "T", Lead::D1},
    {"Posicione cursor no final da T", PointTable::TEnd, MarkShape::P, "T", Lead::D1},
    {"Posicione cursor na primeira RR", PointTable::R1, MarkShape::R, "RR1", Lead::D1},
    {"Posicione cursor na segunda RR", PointTable::R2, MarkShape::R, "RR2", Lead::D1},
    {"Posicione cursor na terceira RR", PointTable::R3, MarkShape::R, "RR3", Lead::D1},
    {"Posicione cursor na linha base D1", PointTable::BaselineD1, MarkShape::Baseline, "Linha D1", Lead::aVF},
    {"Posicione cursor na linha Base de aVF", PointTable::BaselineAvf, MarkShape::Baseline, "Linha aVF",
     Lead::aVF},
}};
// The prompt once every interval point is placed.
inline constexpr const char* kIntervalsDonePrompt = "Fim de medições de intervalos";

// The "Desnível ST" page: the baseline, then the J point, which measures the ST level of every
// lead 20 samples to its right (the "Pto Y" line).
inline constexpr int kStStepCount = 2;
inline constexpr std::array<MeasurementStep, kStStepCount> kStStepTable = {{
    {"Posicione cursor na linha base", PointTable::StBaseline, MarkShape::Baseline, "Linha base", Lead::D1},
    {"Posicione cursor no ponto J", PointTable::JPoint, MarkShape::J, "J", Lead::D1},
}};
inline constexpr const char* kStMeasuredPrompt = "Desnivel ST medido";
// Waiting prompts of the ST page once it is measured (two blanks), and after any further click
// (three blanks).
inline constexpr const char* kStWaitingDonePrompt = "  ";
inline constexpr const char* kStClickedDonePrompt = "   ";
// Samples between the J point and where the ST level is taken.
inline constexpr int kStOffset = 20;

} // namespace quorvex
