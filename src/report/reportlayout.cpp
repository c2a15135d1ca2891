#include "report/reportlayout.h"

#include "report/textformat.h"

#include <algorithm>
#include <vector>

namespace quorvex {

namespace {

constexpr PageFont kSans6{PageFace::Sans, 6};
constexpr PageFont kSans8{PageFace::Sans, 8};
constexpr PageFont kSans10{PageFace::Sans, 10};
constexpr PageFont kSans12{PageFace::Sans, 12};
constexpr PageFont kMono10{PageFace::Mono, 10};

// Places in the order of the variants: landscape and portrait with amplitudes, then plain.
constexpr PerVariant<QPointF> at(QPointF landscapeAmplitudes, QPointF portraitAmplitudes,
                                 QPointF landscapePlain, QPointF portraitPlain)
{
    return {landscapeAmplitudes, portraitAmplitudes, landscapePlain, portraitPlain};
}
// The same place on the pages with and without amplitudes.
constexpr PerVariant<QPointF> at(QPointF landscape, QPointF portrait)
{
    return {landscape, portrait, landscape, portrait};
}

QString interval(const ReportTexts& t, Interval i)
{
    return t.intervals[i];
}

// A date or time that an exam file wrote for an empty field is not printed.
bool given(const QString& text)
{
    const QString t = text.trimmed();
    return !t.isEmpty() && t != QLatin1String("(null)");
}

// Room of a text in each variant: landscape and portrait with amplitudes, then plain.
constexpr PerVariant<qreal> room(qreal landscapeAmplitudes, qreal portraitAmplitudes, qreal landscapePlain,
                                 qreal portraitPlain)
{
    return {landscapeAmplitudes, portraitAmplitudes, landscapePlain, portraitPlain};
}

// The names run up to the logo (the requesting physician, the patient in portrait) or the
// separator beside them (the patient in landscape), the reporting physician to the frame, the CRM
// to the report's date; 1 mm is kept clear of each.
const PageText kTexts[] = {
    {"Medico solic.: ", "Med. solic.: ", kSans10, kMono10, at({116, 0}, {68, 2}),
     [](const ReportTexts& t) { return t.requestingPhysician; }, nullptr, room(134, 101, 114, 81)},
    {"Nome    : ", "Nome : ", kSans10, kSans10, at({1, 7}, {1, 8}),
     [](const ReportTexts& t) { return t.patientName; }, nullptr, room(113, 168, 113, 148)},
    {"Sexo : ", "Sexo : ", kMono10, kSans10, at({1, 12}, {1, 14}), [](const ReportTexts& t) { return t.sex; },
     nullptr},
    {"Idade            : ", "Idade: ", kMono10, kSans10, at({52, 12}, {40, 14}),
     [](const ReportTexts& t) { return t.age + QLatin1Char(' ') + t.ageUnit; }, nullptr,
     room(62, 129, 62, 109)},
    {"Peso      (kg): ", "Peso      (kg): ", kMono10, kMono10, at({1, 16}, {1, 21}),
     [](const ReportTexts& t) { return t.weight; }, nullptr},
    {"Altura    (cm): ", "Altura    (cm): ", kMono10, kMono10, at({1, 20}, {1, 25}),
     [](const ReportTexts& t) { return t.height; }, nullptr},
    {"IMC    (kg/m²): ", "IMC    (kg/m²): ", kMono10, kMono10, at({1, 24}, {1, 29}),
     [](const ReportTexts& t) { return t.bodyMassIndex; }, nullptr},
    {"PA Sis. (mmHg): ", "PA Sis. (mmHg): ", kMono10, kMono10, at({1, 28}, {45, 21}),
     [](const ReportTexts& t) { return t.systolic; }, nullptr},
    {"PA Dias.(mmHg): ", "PA Dias.(mmHg): ", kMono10, kMono10, at({1, 32}, {45, 25}),
     [](const ReportTexts& t) { return t.diastolic; }, nullptr},
    {"Colesterol T. (mg/dL): ", "C. T.    (mg/dL): ", kMono10, kMono10, at({52, 32}, {147, 29}),
     [](const ReportTexts& t) { return t.totalCholesterol; }, nullptr},
    {"Colest. H.D.L.(mg/dL): ", "C. H.D.L.(mg/dL): ", kMono10, kMono10, at({52, 28}, {147, 25}),
     [](const ReportTexts& t) { return t.hdlCholesterol; }, nullptr},
    {"Colest. L.D.L.(mg/dL): ", "C. L.D.L.(mg/dL): ", kMono10, kMono10, at({52, 24}, {147, 21}),
     [](const ReportTexts& t) { return t.ldlCholesterol; }, nullptr},
    {"Glicemia      (mg/dL): ", "Glicemia      (mg/dL): ", kMono10, kMono10, at({52, 20}, {87, 25}),
     [](const ReportTexts& t) { return t.glycaemia; }, nullptr},
    {"Triglicérides (mg/dL): ", "Triglicérides (mg/dL): ", kMono10, kMono10, at({52, 16}, {87, 21}),
     [](const ReportTexts& t) { return t.triglycerides; }, nullptr},
    {"Dados clínicos:", "Dados clínicos:", kSans10, kSans10, at({116, 5}, {1, 58}, {116, 5}, {1, 36}),
     nullptr, nullptr},
    {"Medicação:", "Medicação:", kSans10, kMono10, at({116, 28}, {1, 88}, {116, 28}, {1, 66}), nullptr,
     nullptr},
    {"P   = ", "P   = ", kMono10, kMono10, at({215, 39}, {170, 58}, {1, 37}, {170, 36}),
     [](const ReportTexts& t) { return interval(t, Interval::P); }, nullptr},
    {"PRi = ", "PRi = ", kMono10, kMono10, at({215, 43}, {170, 62}, {1, 41}, {170, 40}),
     [](const ReportTexts& t) { return interval(t, Interval::PRi); }, nullptr},
    {"QRS = ", "QRS = ", kMono10, kMono10, at({215, 47}, {170, 66}, {60, 37}, {170, 44}),
     [](const ReportTexts& t) { return interval(t, Interval::QRS); }, nullptr},
    {"QT  = ", "QT  = ", kMono10, kMono10, at({215, 51}, {170, 70}, {60, 41}, {170, 48}),
     [](const ReportTexts& t) { return interval(t, Interval::QT); }, nullptr},
    {"QTc = ", "QTc = ", kMono10, kMono10, at({215, 55}, {170, 74}, {60, 45}, {170, 52}),
     [](const ReportTexts& t) { return interval(t, Interval::QTc); }, nullptr},
    {"SAP  = ", "SAP  = ", kMono10, kMono10, at({250, 39}, {170, 78}, {120, 37}, {170, 56}),
     [](const ReportTexts& t) { return interval(t, Interval::SAP); }, nullptr},
    {"SAQRS= ", "SAQRS= ", kMono10, kMono10, at({250, 43}, {170, 82}, {120, 41}, {170, 60}),
     [](const ReportTexts& t) { return interval(t, Interval::SAQRS); }, nullptr},
    {"SAT  = ", "SAT  = ", kMono10, kMono10, at({250, 47}, {170, 86}, {120, 45}, {170, 64}),
     [](const ReportTexts& t) { return interval(t, Interval::SAT); }, nullptr},
    {"FC   = ", "FC   = ", kMono10, kMono10, at({250, 51}, {170, 90}, {180, 37}, {170, 68}),
     [](const ReportTexts& t) { return interval(t, Interval::FC); }, nullptr},
    {"RR   = ", "RR   = ", kMono10, kMono10, at({250, 55}, {170, 94}, {180, 41}, {170, 72}),
     [](const ReportTexts& t) { return interval(t, Interval::RR); }, nullptr},
    {"", "", kSans6, kSans6, at({230, 156}, {180, 243}, {230, 153}, {180, 233}),
     [](const ReportTexts& t) { return t.gainText; }, nullptr},
    // The paper speed, beside the gain.
    {"25 mm/s", "25 mm/s", kSans6, kSans6, at({219, 156}, {169, 243}, {219, 153}, {169, 233}), nullptr,
     nullptr},
    {"", "", kSans6, kSans6, at({230, 153}, {180, 246}, {230, 156}, {180, 236}),
     [](const ReportTexts& t) { return t.filterText; }, nullptr},
    // Half a millimetre below the separator over it, so that no letter touches the line.
    {"Laudo:", "Laudo:", kSans10, kSans8, at({1, 180.5}, {1, 251}, {1, 170.5}, {1, 241}), nullptr, nullptr},
    {"Med.Resp.: ", "Med.Resp.: ", kSans10, kSans10, at({201, 185}, {125, 270}),
     [](const ReportTexts& t) { return t.reportingPhysician; }, nullptr, room(78, 74, 78, 74),
     TextFit::WrapUpwards},
    {"CRM: ", "CRM: ", kSans12, kSans10, at({201, 190}, {125, 275}),
     [](const ReportTexts& t) { return t.reportingCrm; }, nullptr, room(58, 59, 58, 59)},
    {"Quorvex V 1.10", "Quorvex V 1.10", kSans6, kSans6, at({235, 199}, {165, 280}), nullptr, nullptr},
    {"Impresso em:", "Impresso em:", kSans6, kSans6, at({190, 199}, {125, 280}),
     [](const ReportTexts& t) { return t.printingDate; }, nullptr},
    {"", "", kSans6, kSans6, at({260, 190}, {185, 274}), [](const ReportTexts& t) { return t.reportDate; },
     [](const ReportTexts& t) { return given(t.reportDate); }},
    {"", "", kSans6, kSans6, at({260, 193}, {185, 277}),
     [](const ReportTexts& t) { return printedTimeText(t.reportTime); },
     [](const ReportTexts& t) { return given(t.reportTime); }},
    {"Coleta : ", "Coleta : ", kSans6, kSans6, at({255, 153}, {140, 243}, {255, 153}, {140, 233}),
     [](const ReportTexts& t) { return t.collectionDate; }, nullptr},
    {"Hora   : ", "Hora   : ", kSans6, kSans6, at({255, 156}, {140, 246}, {255, 156}, {140, 236}),
     [](const ReportTexts& t) { return printedTimeText(t.collectionTime); }, nullptr},
};

const PageLines kLines[] = {
    // The clinical data: six lines under "Dados clínicos:", in the block beside or under the values;
    // in landscape up to the logo.
    {&ReportTexts::clinicalData,
     kSans8,
     kSans8,
     at({116, 9}, {4, 62}, {116, 9}, {4, 40}),
     {3, 4, 3, 4},
     {6, 6, 6, 6},
     {134, 163, 114, 163}},
    // The medication: one line under "Medicação:", in landscape plain up to the logo beside it.
    {&ReportTexts::medication,
     kSans10,
     kMono10,
     at({116, 32}, {1, 92}, {116, 32}, {1, 70}),
     {0, 0, 0, 0},
     {1, 1, 1, 1},
     {163, 166, 114, 166}},
    // The report: under "Laudo:", beside the signatures in portrait; in landscape its lines close
    // enough that the last stays above the frame.
    {&ReportTexts::reportText,
     kSans10,
     kSans8,
     at({15, 180.5}, {1, 255}, {15, 170.5}, {1, 245}),
     {4.2, 5, 5, 5},
     {4, 4, 5, 5},
     {184, 122, 184, 122}},
};

// Leads in four groups of three (D1-D3, aVR-aVF, V1-V3, V4-V6): landscape pages set a group in a
// column, portrait pages in a row.
PageGeometry geometry(bool landscape, QMarginsF margins, QSizeF frame, QRectF grid, QRectF logo,
                      std::array<qreal, 4> traceRows, std::array<qreal, 4> nameRows, QPointF rhythm,
                      QPointF rhythmName)
{
    PageGeometry g{margins, frame, grid, logo, {}, rhythm, {}, rhythmName};
    for (int k = 0; k < kLeadCount; ++k) {
        const int group = k / 3;
        const int member = k % 3;
        const int column = landscape ? group : member;
        const int row = landscape ? member : group;
        g.traceOrigins[std::size_t(k)] = QPointF(70 * column, traceRows[std::size_t(row)]);
        g.leadNames[std::size_t(k)] = QPointF(70 * column + kLeadNameIndent, nameRows[std::size_t(row)]);
    }
    return g;
}

QRectF corners(qreal left, qreal top, qreal right, qreal bottom)
{
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

const QMarginsF kLandscapeMargins(10, 5, 5, 5);
const QMarginsF kPortraitMargins(5, 10, 5, 5);
const QSizeF kLandscapeFrame(280, 198);
const QSizeF kPortraitFrame(200, 280);

const PerVariant<PageGeometry> kGeometry = {
    geometry(true, kLandscapeMargins, kLandscapeFrame, corners(0, 60, 280, 180), corners(251, 1, 279, 31),
             {28, 58, 88}, {60, 90, 120}, {0, 115}, {1, 150}),
    geometry(false, kPortraitMargins, kPortraitFrame, corners(0, 100, 200, 250), corners(170, 1, 199, 20),
             {68, 98, 128, 158}, {100, 130, 160, 190}, {0, 180}, {1, 220}),
    geometry(true, kLandscapeMargins, kLandscapeFrame, corners(0, 50, 280, 170), corners(231, 1, 279, 36),
             {15, 45, 75}, {50, 80, 110}, {0, 105}, {1, 140}),
    geometry(false, kPortraitMargins, kPortraitFrame, corners(0, 78, 200, 240), corners(150, 1, 199, 20),
             {45, 75, 105, 135}, {78, 108, 138, 168}, {0, 165}, {1, 198}),
};

const AmplitudeTableLayout kLandscapeTable{1, 41, 3.5, 30, 15, 37, 4};
const AmplitudeTableLayout kPortraitTable{1, 39, 3.5, 26, 14.5, 35, 4};

std::vector<Separator> separatorsOf(ReportVariant v)
{
    auto line = [](int w, qreal x1, qreal y1, qreal x2, qreal y2) {
        return Separator{w, QLineF(x1, y1, x2, y2)};
    };
    std::vector<Separator> s;
    switch (v) {
    case ReportVariant::LandscapeWithAmplitudes:
        // The line under the column heads runs between them and the first row, not through it.
        s = {line(2, 0, 37, 280, 37), line(0, 0, 40.65, 213, 40.65), line(2, 0, 60, 280, 60),
             line(2, 0, 180, 200, 180), line(2, 115, 0, 115, 37)};
        for (int k = 0; k < kLeadCount; ++k)
            s.push_back(line(0, 29 + 15 * k, 37, 29 + 15 * k, 60));
        s.push_back(line(2, 213, 37, 213, 60));
        break;
    case ReportVariant::PortraitWithAmplitudes:
        s = {line(2, 0, 21, 200, 21),   line(2, 0, 35, 200, 35), line(0, 0, 39, 200, 39),
             line(2, 0, 57, 200, 57),   line(2, 0, 88, 168, 88), line(2, 0, 100, 200, 100),
             line(2, 0, 250, 200, 250), line(0, 44, 21, 44, 35), line(0, 86, 21, 86, 35),
             line(0, 143, 21, 143, 35)};
        for (int k = 0; k < kLeadCount; ++k)
            s.push_back(line(0, 25 + 14.5 * k, 35, 25 + 14.5 * k, 57));
        s.push_back(line(1, 168, 57, 168, 100));
        s.push_back(line(2, 124, 250, 124, 280));
        break;
    case ReportVariant::LandscapePlain:
        s = {line(2, 0, 37, 280, 37), line(2, 0, 50, 280, 50), line(2, 0, 170, 200, 170),
             line(2, 115, 0, 115, 37)};
        break;
    case ReportVariant::PortraitPlain:
        s = {line(2, 0, 21, 200, 21),    line(2, 0, 35, 200, 35),   line(2, 0, 66, 168, 66),
             line(2, 0, 78, 200, 78),    line(2, 0, 240, 200, 240), line(0, 44, 21, 44, 35),
             line(0, 86, 21, 86, 35),    line(0, 143, 21, 143, 35), line(1, 168, 35, 168, 78),
             line(2, 124, 240, 124, 280)};
        break;
    }
    return s;
}

const PerVariant<std::vector<Separator>> kSeparators = {
    separatorsOf(ReportVariant::LandscapeWithAmplitudes), separatorsOf(ReportVariant::PortraitWithAmplitudes),
    separatorsOf(ReportVariant::LandscapePlain), separatorsOf(ReportVariant::PortraitPlain)};

} // namespace

ReportVariant reportVariant(const ReportOptions& options)
{
    if (options.amplitudes)
        return options.landscape ? ReportVariant::LandscapeWithAmplitudes
                                 : ReportVariant::PortraitWithAmplitudes;
    return options.landscape ? ReportVariant::LandscapePlain : ReportVariant::PortraitPlain;
}

QString pageFaceFamily(PageFace face)
{
    return face == PageFace::Mono ? QStringLiteral("Liberation Mono") : QStringLiteral("Liberation Sans");
}

qreal penMillimetres(int penWidth)
{
    // The thinnest line stays visible on paper; the frame and separators stand out from the grid.
    static constexpr qreal kWidths[] = {0.1, 0.25, 0.5};
    return kWidths[std::clamp(penWidth, 0, 2)];
}

qreal millimetresPerMillivolt(int gainIndex)
{
    switch (gainIndex) {
    case 0:
        return 5;
    case 1:
        return 10;
    default:
        return 20;
    }
}

std::vector<QPointF> pulseOrigins(const PageGeometry& geometry)
{
    std::vector<QPointF> origins;
    for (const QPointF& origin : geometry.traceOrigins) {
        if (origin.x() == 0)
            origins.push_back(origin);
    }
    origins.push_back(geometry.rhythmOrigin);
    return origins;
}

const PageGeometry& pageGeometry(ReportVariant v)
{
    return forVariant(kGeometry, v);
}

std::span<const PageText> pageTexts()
{
    return kTexts;
}

std::span<const PageLines> pageLines()
{
    return kLines;
}

const AmplitudeTableLayout& amplitudeTableLayout(ReportVariant v)
{
    return isLandscape(v) ? kLandscapeTable : kPortraitTable;
}

std::span<const Separator> separators(ReportVariant v)
{
    return forVariant(kSeparators, v);
}

} // namespace quorvex
