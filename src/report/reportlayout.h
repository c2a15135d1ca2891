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
#include <vector>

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

// How a text that runs wider than its room is kept within it: set smaller, down to the smallest
// size of the page, and then cut with an ellipsis; or wrapped at blanks onto the line above, so that
// its last line keeps its place (the physicians' names over the signature).
enum class TextFit
{
    Shrink,
    WrapUpwards
};
// The smallest text of the page, in points: the footer's.
inline constexpr qreal kSmallestPoints = 6;
// A text wrapped upwards takes at most this many lines.
inline constexpr int kWrappedTextLines = 2;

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
    // For a value of any length (a name), how wide the text may run from its place before the next
    // thing on the page, and how it is kept within that width; 0: texts of bounded length, which
    // always fit.
    PerVariant<qreal> room{};
    TextFit fit = TextFit::Shrink;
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

// The calibration pulse at the start of each row of leads and of the rhythm strip: 1 mV high at the
// page's gain and 200 ms wide at 25 mm/s, standing on the row's baseline (the middle value 512 of
// the samples, 51.2 mm below the trace's origin). It stands just past the column of the lead names
// (written 1 mm from the row's start), `kPulseGap` after the widest of them, so that at any gain it
// rises beside the name and not through it.
inline constexpr qreal kPulseWidth = 5;
inline constexpr qreal kLeadNameIndent = 1;
inline constexpr qreal kPulseGap = 1;
inline constexpr qreal kBaselineBelowOrigin = 51.2;
// Millimetres of 1 mV at the gain of the recording: 5, 10 and 20 for the gain indices 0, 1 and 2 (the
// gain texts "Ganho : 5mm/mV" ...; another index is taken as the largest, as its text is).
qreal millimetresPerMillivolt(int gainIndex);
// The places where the pulses start: the origin of the first lead of each row, then the rhythm
// strip's origin.
std::vector<QPointF> pulseOrigins(const PageGeometry& geometry);

// Samples of each lead section and of the rhythm strip.
inline constexpr int kLeadSectionSamples = 640;
inline constexpr int kRhythmStripSamples = 1900;

// Resolution at which the logo is embedded at most.
inline constexpr qreal kLogoDotsPerInch = 600;

} // namespace quorvex
