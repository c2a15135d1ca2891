#pragma once

#include "capture/leadset.h"
#include "report/reportrequest.h"

#include <QLineF>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <span>

namespace quorvex {

// The four page variants, in this order everywhere in the layout tables.
enum class ReportVariant : int
{
    LandscapeWithAmplitudes,
    PortraitWithAmplitudes,
    LandscapePlain,
    PortraitPlain
};
inline constexpr int kReportVariants = 4;

ReportVariant reportVariant(const ReportOptions& options);
inline bool isLandscape(ReportVariant v)
{
    return v == ReportVariant::LandscapeWithAmplitudes || v == ReportVariant::LandscapePlain;
}
inline bool hasAmplitudeTable(ReportVariant v)
{
    return v == ReportVariant::LandscapeWithAmplitudes || v == ReportVariant::PortraitWithAmplitudes;
}

// One value per variant.
template <typename T>
using PerVariant = std::array<T, kReportVariants>;
template <typename T>
const T& forVariant(const PerVariant<T>& values, ReportVariant v)
{
    return values[std::size_t(v)];
}

// Page coordinates are millimetres from the top-left corner inside the margins, x to the right and
// y downwards. The page is A4.

// Fonts of the page: the sans-serif and the fixed-width faces ("Arial" and "Courier New" on the
// workstations the layout was drawn for; Liberation Sans and Liberation Mono have their measures).
enum class PageFace
{
    Sans,
    Mono
};
struct PageFont
{
    PageFace face;
    qreal points;
};
QString pageFaceFamily(PageFace face);
// Text size in millimetres of a size in points.
inline constexpr qreal kMillimetresPerPoint = 25.4 / 72.0;

// Pen widths of the layout: 0 (the thinnest line), 1 and 2, and the millimetres drawn for them.
qreal penMillimetres(int penWidth);

struct PageGeometry
{
    QMarginsF margins; // left, top, right, bottom
    QSizeF frame;
    QRectF grid; // whole-millimetre lines from the left edge to the right one, both included
    QRectF logo;
    PerLead<QPointF> traceOrigins;
    QPointF rhythmOrigin;
    PerLead<QPointF> leadNames;
    QPointF rhythmName;
};
const PageGeometry& pageGeometry(ReportVariant v);

// A text of the page: its label, its font and its place in each variant (landscape and portrait
// pages label and set some texts differently), and the value printed after the label.
struct PageText
{
    const char* landscapeLabel;
    const char* portraitLabel;
    PageFont landscapeFont;
    PageFont portraitFont;
    PerVariant<QPointF> at;
    // The value after the label; none for a label alone.
    QString (*value)(const ReportTexts& texts);
    // Whether the text is printed at all; always when none.
    bool (*printed)(const ReportTexts& texts);
};
std::span<const PageText> pageTexts();

// Several lines of one text (the clinical data, the report): the first line's place, the step
// down to the next, how many lines there are and how wide they may run before they wrap.
struct PageLines
{
    QString ReportTexts::*text;
    PageFont landscapeFont;
    PageFont portraitFont;
    PerVariant<QPointF> first;
    PerVariant<qreal> step;
    PerVariant<int> count;
    PerVariant<qreal> width;
};
std::span<const PageLines> pageLines();

// The amplitude table of the pages with amplitudes: row labels, column heads and cells.
struct AmplitudeTableLayout
{
    qreal labelX;
    qreal firstRowY;
    qreal rowStep;
    qreal firstColumnX; // of the cells; the heads stand `headShift` to the right
    qreal columnStep;
    qreal headY;
    qreal headShift;
};
const AmplitudeTableLayout& amplitudeTableLayout(ReportVariant v);
inline constexpr std::array<const char*, kReportAmplitudeRows> kAmplitudeRowLabels = {
    "Onda P (mm)", "Onda R (mm)", "Onda S (mm)", "Onda T (mm)", "Desn.ST(mm)"};

struct Separator
{
    int penWidth;
    QLineF line;
};
std::span<const Separator> separators(ReportVariant v);

// The title, in the fixed-width face at 16 points: "Exame: " and the exam number.
inline constexpr QPointF kTitleAt{1, 0};
inline constexpr PageFont kTitleFont{PageFace::Mono, 16};
inline constexpr PageFont kLeadNameFont{PageFace::Mono, 10};
inline constexpr qreal kFrameCornerRadius = 2;

// The signatures box of the landscape pages: the grid blanked under it, and its rounded corner.
inline constexpr QRectF kSignaturesBox{200, 160, 80, 40};
inline constexpr QLineF kSignaturesTop{202, 160, 280, 160};
inline constexpr QLineF kSignaturesLeft{200, 162, 200, 198};
inline constexpr QRectF kSignaturesCorner{200, 160, 4, 4};

// Samples of each lead section and of the rhythm strip.
inline constexpr int kLeadSectionSamples = 640;
inline constexpr int kRhythmStripSamples = 1900;

// Resolution at which the logo is embedded at most.
inline constexpr qreal kLogoDotsPerInch = 600;

} // namespace quorvex
