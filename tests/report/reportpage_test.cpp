#include "capture/leadsamples.h"
#include "fakes/recordingcanvas.h"
#include "measurement/measurementset.h"
#include "pagelabels.h"
#include "report/reportlayout.h"
#include "report/reportpage.h"
#include "report/textformat.h"
#include "samplereport.h"
#include "storage/examwindowtexts.h"

#include <QFontMetricsF>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace quorvex {
namespace {

using Kind = RecordingCanvas::Kind;
using Primitive = RecordingCanvas::Primitive;

constexpr QRgb kGrid = qRgb(219, 255, 219);
constexpr QRgb kTrace = qRgb(0, 0, 64);
constexpr QRgb kBlack = qRgb(0, 0, 0);

ReportOptions optionsOf(ReportVariant v)
{
    return ReportOptions{isLandscape(v), hasAmplitudeTable(v), true};
}

// Index of the first and last primitive of a kind (and colour), -1 when there is none.
std::pair<int, int> span(const RecordingCanvas& c, Kind kind, std::optional<QRgb> colour = {})
{
    int first = -1;
    int last = -1;
    for (int i = 0; i < int(c.primitives.size()); ++i) {
        const Primitive& p = c.primitives[std::size_t(i)];
        if (p.kind == kind && (!colour || p.colour == *colour)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return {first, last};
}

struct VariantCase
{
    ReportVariant variant;
    const char* name;
    QSizeF frame;
    QRectF grid;
    QRectF logo;
    std::vector<std::pair<Lead, QPointF>> origins; // a few leads' trace origins
    QPointF rhythm;
    int separators;
    int firstMajorRow;
    std::vector<qreal> rows; // trace origins of the rows of leads, then of the rhythm strip
};

void PrintTo(const VariantCase& c, std::ostream* os)
{
    *os << c.name;
}

QRectF corners(qreal l, qreal t, qreal r, qreal b)
{
    return QRectF(QPointF(l, t), QPointF(r, b));
}

const VariantCase kVariants[] = {
    {ReportVariant::LandscapeWithAmplitudes,
     "LandscapeWithAmplitudes",
     {280, 198},
     corners(0, 60, 280, 180),
     corners(251, 1, 279, 31),
     {{Lead::D1, {0, 28}},
      {Lead::aVR, {70, 28}},
      {Lead::V1, {140, 28}},
      {Lead::D3, {0, 88}},
      {Lead::V6, {210, 88}}},
     {0, 115},
     18,
     60,
     {28, 58, 88, 115}},
    {ReportVariant::PortraitWithAmplitudes,
     "PortraitWithAmplitudes",
     {200, 280},
     corners(0, 100, 200, 250),
     corners(170, 1, 199, 20),
     {{Lead::D1, {0, 68}},
      {Lead::D2, {70, 68}},
      {Lead::D3, {140, 68}},
      {Lead::aVR, {0, 98}},
      {Lead::V4, {0, 158}}},
     {0, 180},
     24,
     100,
     {68, 98, 128, 158, 180}},
    {ReportVariant::LandscapePlain,
     "LandscapePlain",
     {280, 198},
     corners(0, 50, 280, 170),
     corners(231, 1, 279, 36),
     {{Lead::D1, {0, 15}}, {Lead::D3, {0, 75}}, {Lead::aVF, {70, 75}}, {Lead::V4, {210, 15}}},
     {0, 105},
     4,
     50,
     {15, 45, 75, 105}},
    {ReportVariant::PortraitPlain,
     "PortraitPlain",
     {200, 280},
     corners(0, 78, 200, 240),
     corners(150, 1, 199, 20),
     {{Lead::D1, {0, 45}}, {Lead::D3, {140, 45}}, {Lead::V1, {0, 105}}, {Lead::V5, {70, 135}}},
     {0, 165},
     10,
     80,
     {45, 75, 105, 135, 165}},
};

class ReportVariants : public ::testing::TestWithParam<VariantCase>
{
protected:
    void SetUp() override
    {
        request = testing::sampleReportRequest(samples, optionsOf(GetParam().variant));
        QImage logo(300, 200, QImage::Format_RGB32);
        logo.fill(Qt::red);
        request.logo = logo;
        composeReportPage(canvas, request);
    }

    LeadSamples samples;
    ReportRequest request;
    RecordingCanvas canvas;
};

TEST_P(ReportVariants, FrameGridSeparatorsLogoAndTracesInTheirPlaces)
{
    const VariantCase& c = GetParam();

    const auto frames = canvas.of(Kind::Rectangle);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].rect, QRectF(QPointF(0, 0), c.frame));
    EXPECT_EQ(frames[0].radius, 2);
    EXPECT_EQ(frames[0].colour, kBlack);
    EXPECT_EQ(frames[0].width, penMillimetres(2));

    // One line a millimetre across the grid and down it, the whole extent of the other way.
    int vertical = 0;
    int horizontal = 0;
    for (const Primitive& p : canvas.of(Kind::Stroke, kGrid)) {
        const QLineF& l = p.stroke;
        const bool isVertical = l.x1() == l.x2();
        const qreal at = isVertical ? l.x1() : l.y1();
        EXPECT_EQ(at, std::round(at));
        EXPECT_EQ(p.width, penMillimetres(int(at) % 5 == 0 ? 1 : 0)) << at;
        if (isVertical) {
            ++vertical;
            EXPECT_EQ(l, QLineF(at, c.grid.top(), at, c.grid.bottom()));
        } else {
            ++horizontal;
            EXPECT_EQ(l, QLineF(c.grid.left(), at, c.grid.right(), at));
        }
    }
    EXPECT_EQ(vertical, int(c.grid.width()) + 1);
    EXPECT_EQ(horizontal, int(c.grid.height()) + 1);
    const auto rows = canvas.of(Kind::Stroke, kGrid);
    const auto firstMajor = std::find_if(rows.begin(), rows.end(), [](const Primitive& p) {
        return p.stroke.y1() == p.stroke.y2() && p.width == penMillimetres(1);
    });
    ASSERT_NE(firstMajor, rows.end());
    EXPECT_EQ(firstMajor->stroke.y1(), c.firstMajorRow);

    const auto blackLines = canvas.of(Kind::Stroke, kBlack);
    const int signatureLines = isLandscape(c.variant) ? 2 : 0;
    EXPECT_EQ(int(blackLines.size()), c.separators + signatureLines);
    EXPECT_EQ(canvas.of(Kind::Arc).size(), std::size_t(signatureLines / 2));

    const auto pictures = canvas.of(Kind::Picture);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_TRUE(c.logo.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(pictures[0].rect)) << c.name;
    EXPECT_TRUE(std::abs(pictures[0].rect.width() - c.logo.width()) < 1e-9 ||
                std::abs(pictures[0].rect.height() - c.logo.height()) < 1e-9);
    EXPECT_NEAR(pictures[0].rect.width() / pictures[0].rect.height(), 1.5, 1e-9); // proportions kept

    // Twelve lead sections from the review position, then the rhythm lead from the first sample.
    const auto traces = canvas.of(Kind::Polyline, kTrace);
    ASSERT_EQ(traces.size(), 13u);
    auto yOf = [](qreal y0, int sample) { return y0 + 0.1 * std::clamp(1024 - sample, 0, 800); };
    for (const auto& [lead, origin] : c.origins) {
        const Primitive& t = traces[std::size_t(leadIndex(lead))];
        EXPECT_NEAR(t.points.front().x(), origin.x(), 1e-4) << int(lead);
        EXPECT_NEAR(t.points.front().y(), yOf(origin.y(), samples.sample(lead, 300)), 1e-4) << int(lead);
        EXPECT_EQ(t.width, penMillimetres(1));
    }
    EXPECT_NEAR(traces[12].points.front().x(), c.rhythm.x(), 1e-4);
    EXPECT_NEAR(traces[12].points.front().y(), yOf(c.rhythm.y(), samples.sample(Lead::D2, 0)), 1e-4);
    EXPECT_EQ(traces[12].points.size(), 1900u);

    // Later drawing covers earlier: grid, texts, frame, separators, logo, traces, pulses.
    const auto grid = span(canvas, Kind::Stroke, kGrid);
    const auto texts = span(canvas, Kind::PageText);
    const auto frame = span(canvas, Kind::Rectangle);
    const auto picture = span(canvas, Kind::Picture);
    const auto lines = span(canvas, Kind::Polyline);
    EXPECT_LT(grid.second, texts.first);
    EXPECT_LT(texts.second, frame.first);
    EXPECT_LT(span(canvas, Kind::Stroke, kBlack).second, picture.first);
    EXPECT_GT(span(canvas, Kind::Stroke, kBlack).second, frame.first);
    EXPECT_LT(picture.first, lines.first);
    EXPECT_LT(span(canvas, Kind::Polyline, kTrace).second, span(canvas, Kind::Polyline, kBlack).first);
}

// "25 mm/s" beside the gain, and a 1 mV calibration pulse, 200 ms wide, standing on the baseline at
// the start of each row of leads and of the rhythm strip; the traces keep their places (above).
TEST_P(ReportVariants, PaperSpeedBesideTheGainAndACalibrationPulseAtEachRow)
{
    const VariantCase& c = GetParam();
    const auto texts = canvas.of(Kind::PageText);
    const auto named = [&texts](const char* text) {
        return std::find_if(texts.begin(), texts.end(),
                            [text](const Primitive& p) { return p.text == QLatin1String(text); });
    };
    const auto gain = named("Ganho : 10mm/mV");
    const auto speed = named("25 mm/s");
    ASSERT_NE(gain, texts.end());
    ASSERT_NE(speed, texts.end());
    EXPECT_EQ(speed->at.y(), gain->at.y());
    EXPECT_EQ(speed->font, gain->font);
    const qreal speedEnd = speed->at.x() + textWidth(speed->text, speed->font);
    EXPECT_LT(speedEnd, gain->at.x());
    EXPECT_GT(speedEnd, gain->at.x() - 3);

    // Just past the lead names: 1 mm after the widest of them, written 1 mm from the row's start.
    const qreal left = 1 +
                       textWidth(QStringLiteral("aVR"),
                                 CanvasFont{QStringLiteral("Liberation Mono"), 10 * 25.4 / 72, true}) +
                       1;
    EXPECT_NEAR(left, 8.35, 0.01);
    const auto pulses = canvas.of(Kind::Polyline, kBlack);
    ASSERT_EQ(pulses.size(), c.rows.size());
    for (std::size_t i = 0; i < pulses.size(); ++i) {
        const qreal base = c.rows[i] + 51.2;
        const std::vector<QPointF> expected = {
            {left, base}, {left, base - 10}, {left + 5, base - 10}, {left + 5, base}};
        ASSERT_EQ(pulses[i].points.size(), 4u);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(pulses[i].points[k].x(), expected[k].x(), 1e-9) << i << " " << k;
            EXPECT_NEAR(pulses[i].points[k].y(), expected[k].y(), 1e-9) << i << " " << k;
        }
        EXPECT_EQ(pulses[i].width, penMillimetres(1));
    }
}

// Every lead section fits inside the frame: the third column of a portrait page (60 mm) shows the
// samples that fit in it, the landscape columns the whole 640.
TEST_P(ReportVariants, TracesStayInsideTheFrame)
{
    const auto traces = canvas.of(Kind::Polyline, kTrace);
    for (std::size_t k = 0; k < traces.size(); ++k) {
        for (const QPointF& p : traces[k].points)
            ASSERT_LE(p.x(), GetParam().frame.width() + 1e-9) << k;
        if (k < 12 && (isLandscape(GetParam().variant) || k % 3 != 2)) {
            EXPECT_EQ(traces[k].points.size(), 640u) << k;
        }
    }
    if (!isLandscape(GetParam().variant)) {
        EXPECT_EQ(traces[leadIndex(Lead::D3)].points.size(), 577u); // 60 mm at 25/240 mm a sample
    }
}

TEST_P(ReportVariants, EveryTextIsBoldInOneOfTheTwoFaces)
{
    const auto texts = canvas.of(Kind::PageText);
    ASSERT_GT(texts.size(), 50u);
    for (const Primitive& t : texts) {
        EXPECT_TRUE(t.font.bold) << t.text.toStdString();
        EXPECT_TRUE(t.font.family == QLatin1String("Liberation Sans") ||
                    t.font.family == QLatin1String("Liberation Mono"));
        EXPECT_EQ(t.colour, kBlack);
    }
}

TEST_P(ReportVariants, AmplitudeTableOnlyOnThePagesWithAmplitudes)
{
    const bool landscape = isLandscape(GetParam().variant);
    int cells = 0;
    for (int row = 0; row < kReportAmplitudeRows; ++row) {
        for (int k = 0; k < kLeadCount; ++k) {
            const QPointF at =
                landscape ? QPointF(30 + 15 * k, 41 + 3.5 * row) : QPointF(26 + 14.5 * k, 39 + 3.5 * row);
            for (const Primitive& t : canvas.of(Kind::PageText))
                if (t.at == at && t.text == request.texts.amplitudes[std::size_t(row)][std::size_t(k)]) {
                    EXPECT_EQ(t.font, (CanvasFont{QStringLiteral("Liberation Mono"), 10 * 25.4 / 72, true}));
                    ++cells;
                }
        }
    }
    const auto rowLabels =
        std::count_if(canvas.primitives.begin(), canvas.primitives.end(),
                      [](const Primitive& p) { return p.text.startsWith(QLatin1String("Onda ")); });
    if (hasAmplitudeTable(GetParam().variant)) {
        EXPECT_EQ(cells, 60);
        EXPECT_EQ(rowLabels, 4);
    } else {
        EXPECT_EQ(cells, 0);
        EXPECT_EQ(rowLabels, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Report, ReportVariants, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<VariantCase>& info) {
                             return std::string(info.param.name);
                         });

// The pulses show the gain of the recording: 1 mV is 5, 10 or 20 mm high.
TEST(ReportPulses, OneMillivoltHighAtTheGainOfTheRecording)
{
    LeadSamples samples;
    for (const auto& [gain, height] : {std::pair{0, 5.0}, std::pair{1, 10.0}, std::pair{2, 20.0}}) {
        ReportRequest request = testing::sampleReportRequest(samples, ReportOptions{});
        request.gainIndex = gain;
        RecordingCanvas canvas;
        composeReportPage(canvas, request);
        const auto pulses = canvas.of(Kind::Polyline, kBlack);
        ASSERT_FALSE(pulses.empty());
        for (const Primitive& p : pulses) {
            EXPECT_NEAR(p.points[0].y() - p.points[1].y(), height, 1e-9) << gain;
            EXPECT_NEAR(p.points[2].x() - p.points[1].x(), 5, 1e-9) << gain;
            // Beside the lead names, whatever its height.
            for (const Primitive& t : canvas.of(Kind::PageText)) {
                if (t.text.size() <= 3 && t.at.x() < 2) {
                    EXPECT_GT(p.points[0].x(), t.at.x() + textWidth(t.text, t.font)) << t.text.toStdString();
                }
            }
        }
    }
}

// Every field at its longest: the names and the physicians' at the 50 characters their fields hold,
// the CRM at 10, the medication, the clinical data and the report longer than their places.
ReportRequest longestTexts(LeadSamples& samples, ReportVariant variant)
{
    ReportRequest r = testing::sampleReportRequest(samples, optionsOf(variant));
    EXPECT_EQ(QStringLiteral("MARIA APARECIDA DOS SANTOS FIGUEIREDO ALBUQUERQUES").size(), 50);
    const QString fifty = QStringLiteral("MARIA APARECIDA DOS SANTOS FIGUEIREDO ALBUQUERQUES");
    r.texts.patientName = fifty;
    r.texts.requestingPhysician = fifty;
    r.texts.reportingPhysician = fifty;
    r.texts.reportingCrm = QStringLiteral("CRM-123456");
    r.texts.age = QStringLiteral("120");
    r.texts.ageUnit = QString::fromUtf8("Mês(es)");
    for (QString* value :
         {&r.texts.weight, &r.texts.height, &r.texts.systolic, &r.texts.diastolic, &r.texts.totalCholesterol,
          &r.texts.hdlCholesterol, &r.texts.ldlCholesterol, &r.texts.glycaemia, &r.texts.triglycerides})
        *value = QStringLiteral("888");
    r.texts.bodyMassIndex = QStringLiteral("888");
    r.texts.medication =
        QString(25, QLatin1Char(' ')).replace(QLatin1String(" "), QLatin1String("Losartana "));
    r.texts.clinicalData =
        QString::fromUtf8("Hipertensão arterial sistêmica há dez anos, em uso regular. ").repeated(16);
    r.texts.reportText = QString::fromUtf8("Área inativa\r\nRitmo sinusal\r\nBloqueio de ramo direito\r\n"
                                           "Sobrecarga ventricular esquerda\r\nAlterações difusas da "
                                           "repolarização ventricular\r\nQTc prolongado\r\nÉ o laudo.\r\n");
    r.texts.intervals = {QStringLiteral("0.999s"),  QStringLiteral("0.999s"),   QStringLiteral("0.999s"),
                         QStringLiteral("0.999s"),  QStringLiteral("0.999s"),   QStringLiteral("0.999s"),
                         QStringLiteral("250 bpm"), QString::fromUtf8("-180°"), QString::fromUtf8("-180°"),
                         QString::fromUtf8("-180°")};
    r.texts.filterText = QStringLiteral("Filtro : Desligado");
    return r;
}

// The ink of a text: the box its letters cover.
QRectF inkOf(const Primitive& p)
{
    const QFontMetricsF metrics(p.font.referenceFont());
    const QRectF r = metrics.tightBoundingRect(p.text);
    const qreal scale = p.font.scale();
    return QRectF(p.at.x() + r.x() * scale, p.at.y() + p.font.ascent() + r.y() * scale, r.width() * scale,
                  r.height() * scale);
}

QRectF around(const QLineF& l, qreal width)
{
    return QRectF(l.p1(), l.p2()).normalized().adjusted(-width / 2, -width / 2, width / 2, width / 2);
}

// What a line, frame, arc, picture or pulse covers, its pen's width included; nothing for the
// traces, which stay in their bands of the grid.
std::vector<QRectF> coverOf(const Primitive& p)
{
    switch (p.kind) {
    case Kind::Stroke:
        return {around(p.stroke, p.width)};
    case Kind::Rectangle: {
        const QRectF& r = p.rect;
        return {around(QLineF(r.topLeft(), r.topRight()), p.width),
                around(QLineF(r.bottomLeft(), r.bottomRight()), p.width),
                around(QLineF(r.topLeft(), r.bottomLeft()), p.width),
                around(QLineF(r.topRight(), r.bottomRight()), p.width)};
    }
    case Kind::Arc:
        return {p.rect.adjusted(-p.width / 2, -p.width / 2, p.width / 2, p.width / 2)};
    case Kind::Picture:
        return {p.rect};
    case Kind::Polyline: {
        if (p.colour != kBlack)
            return {};
        std::vector<QRectF> segments;
        for (std::size_t i = 1; i < p.points.size(); ++i)
            segments.push_back(around(QLineF(p.points[i - 1], p.points[i]), p.width));
        return segments;
    }
    default:
        return {};
    }
}

class PageFit : public ::testing::TestWithParam<VariantCase>
{};

// Nothing is drawn over a text: no line, frame, logo or pulse crosses it and no two texts meet;
// every text stays on the paper. A text that does not fit its place is wrapped or visibly cut
// ("...") within it: the physicians' names at 50 characters, the memos longer than their lines.
TEST_P(PageFit, NothingIsDrawnOverATextAndEveryTextStaysInItsPlace)
{
    const VariantCase& c = GetParam();
    LeadSamples samples;
    const ReportRequest request = longestTexts(samples, c.variant);
    RecordingCanvas canvas;
    composeReportPage(canvas, request);
    const PageGeometry& g = pageGeometry(c.variant);
    const QRectF paper(-g.margins.left(), -g.margins.top(), isLandscape(c.variant) ? 297 : 210,
                       isLandscape(c.variant) ? 210 : 297);

    std::vector<std::pair<QRectF, QString>> inks;
    for (std::size_t i = 0; i < canvas.primitives.size(); ++i) {
        const Primitive& t = canvas.primitives[i];
        if (t.kind != Kind::PageText || t.text.trimmed().isEmpty())
            continue;
        const QRectF ink = inkOf(t);
        EXPECT_TRUE(paper.contains(ink)) << t.text.toStdString();
        for (const auto& [other, text] : inks)
            EXPECT_FALSE(ink.intersects(other)) << t.text.toStdString() << " meets " << text.toStdString();
        inks.emplace_back(ink, t.text);
        for (std::size_t j = i + 1; j < canvas.primitives.size(); ++j) {
            for (const QRectF& cover : coverOf(canvas.primitives[j]))
                EXPECT_FALSE(ink.intersects(cover))
                    << t.text.toStdString() << " under a " << int(canvas.primitives[j].kind) << " at "
                    << cover.x() << "," << cover.y() << " " << cover.width() << "x" << cover.height();
        }
    }

    // Cut texts show it; the names are whole or end in the ellipsis.
    const QString ellipsis(QChar(0x2026));
    QStringList printed;
    for (const Primitive& t : canvas.of(Kind::PageText))
        printed << t.text;
    const QString all = printed.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("Losartana"))) << all.toStdString();
    for (const char* label : {"Med.Resp.: ", "Nome"}) {
        const auto first = std::find_if(printed.begin(), printed.end(), [label](const QString& t) {
            return t.startsWith(QLatin1String(label));
        });
        ASSERT_NE(first, printed.end()) << label;
        QString name = *first;
        if (QLatin1String(label) == QLatin1String("Med.Resp.: ") && first + 1 != printed.end())
            name += QLatin1Char(' ') + *(first + 1);
        EXPECT_TRUE(name.endsWith(request.texts.reportingPhysician) || name.endsWith(ellipsis))
            << name.toStdString();
    }
    const auto reportLines =
        std::count_if(printed.begin(), printed.end(), [&](const QString& t) { return t.endsWith(ellipsis); });
    EXPECT_GE(reportLines, 3) << "the medication, clinical data and report show they were cut";
}

INSTANTIATE_TEST_SUITE_P(Report, PageFit, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<VariantCase>& info) {
                             return std::string(info.param.name);
                         });

// Each text of the page with its label, face and size in the place of its variant.
class PageTexts : public ::testing::TestWithParam<testing::PageLabel>
{};

TEST_P(PageTexts, LabelFontAndPlace)
{
    const testing::PageLabel& l = GetParam();
    LeadSamples samples;
    const ReportRequest request = testing::sampleReportRequest(samples, optionsOf(l.variant));
    RecordingCanvas canvas;
    composeReportPage(canvas, request);
    const QString word = QString::fromUtf8(l.word);
    const auto texts = canvas.of(Kind::PageText);
    const auto found = std::find_if(texts.begin(), texts.end(), [&](const Primitive& p) {
        return p.text.startsWith(word) && std::abs(p.at.x() - l.at.x()) < 1e-9 &&
               std::abs(p.at.y() - l.at.y()) < 1e-9;
    });
    ASSERT_NE(found, texts.end()) << "no \"" << l.word << "\" at " << l.at.x() << ", " << l.at.y();
    EXPECT_EQ(found->font, (CanvasFont{pageFaceFamily(l.face), l.points * 25.4 / 72, true}));
}

INSTANTIATE_TEST_SUITE_P(Report, PageTexts, ::testing::ValuesIn(testing::samplePageLabels()),
                         [](const ::testing::TestParamInfo<testing::PageLabel>& info) {
                             return testing::labelName(info.param);
                         });

std::vector<QString> textsOf(const ReportRequest& request)
{
    RecordingCanvas canvas;
    composeReportPage(canvas, request);
    std::vector<QString> out;
    for (const Primitive& p : canvas.of(Kind::PageText))
        out.push_back(p.text);
    return out;
}

bool contains(const std::vector<QString>& texts, const QString& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(ReportTexts, TimesInTwoDigitPartsAndTheReportDateOnlyWhenGiven)
{
    LeadSamples samples;
    ReportRequest request = testing::sampleReportRequest(samples, ReportOptions{});
    request.texts.collectionTime = QStringLiteral("9:41:07");
    request.texts.reportTime = QStringLiteral("10:2:3");
    const auto given = textsOf(request);
    EXPECT_TRUE(contains(given, QStringLiteral("Hora   : 09:41:07")));
    EXPECT_TRUE(contains(given, QStringLiteral("10:02:03")));
    EXPECT_TRUE(contains(given, QStringLiteral("14/03/2025")));
    EXPECT_TRUE(contains(given, QStringLiteral("Coleta : 14/03/2025")));
    EXPECT_TRUE(contains(given, QStringLiteral("Impresso em:15/03/2025")));

    // An exam file writes "(null)" for an empty field, and reads it back as empty.
    for (const QString& missing : {QStringLiteral("(null)"), QString()}) {
        request.texts.reportDate = missing;
        request.texts.reportTime = missing;
        request.texts.collectionTime = missing;
        const auto texts = textsOf(request);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), QStringLiteral("14/03/2025")), 0);
        EXPECT_FALSE(contains(texts, QStringLiteral("  :  :  ")));
        EXPECT_FALSE(contains(texts, QStringLiteral("(null)")));
        // The label alone, without a time of blanks and colons.
        EXPECT_TRUE(contains(texts, QStringLiteral("Hora   : ")));
    }

    // A time the database keeps as hours and minutes prints as such, without a dangling colon.
    request.texts.collectionTime = QStringLiteral("18:04");
    request.texts.reportTime = QStringLiteral("18:06");
    const auto minutes = textsOf(request);
    EXPECT_TRUE(contains(minutes, QStringLiteral("Hora   : 18:04")));
    EXPECT_TRUE(contains(minutes, QStringLiteral("18:06")));
}

TEST(ReportTexts, EmptyInputsPrintTheirLabelsAlone)
{
    ReportRequest request;
    const auto texts = textsOf(request);
    for (const char* label :
         {"Exame: ", "Nome : ", "Idade:  ", "P   = ", "CRM: ", "Quorvex V 1.10", "Laudo:"})
        EXPECT_TRUE(contains(texts, QString::fromUtf8(label))) << label;
}

TEST(ReportTexts, TakenFromTheExamTheWindowsAndTheMeasurement)
{
    ExamData exam = testing::sampleExamData();
    ReportTexts texts = reportTexts(examFrom(exam), QDate(2025, 3, 15));
    EXPECT_EQ(texts.intervals[Interval::FC], QStringLiteral("72"));
    EXPECT_EQ(texts.intervals[Interval::RR], QStringLiteral("0.833s"));
    EXPECT_EQ(texts.intervals[Interval::SAT], QString::fromUtf8("+ 40°"));
    EXPECT_EQ(texts.amplitudes[4][0], exam.TabelaValores[4][0].text());
    EXPECT_EQ(texts.amplitudes[1][11], exam.TabelaValores[1][11].text());
    EXPECT_EQ(texts.reportingCrm, QStringLiteral("12345-SP"));
    EXPECT_EQ(texts.collectionTime, QStringLiteral("9:41:07"));
    EXPECT_EQ(texts.printingDate, QStringLiteral("15/03/2025"));

    // The patient window's texts and the main window's measurement are what is printed.
    ExamWindowTexts window;
    window.Edit01 = QStringLiteral("Nome digitado");
    window.Edit08 = QStringLiteral("Masc.");
    window.Memo2 = QStringLiteral("Laudo digitado");
    MeasurementSet m;
    m.intervals[Interval::QTc] = QStringLiteral("0.420s");
    m.amplitudes[2][Lead::V3] = QStringLiteral("- 1.50");
    m.st[Lead::aVL] = QStringLiteral("+ 0.20");
    texts = reportTexts(examFrom(exam, m, &window), QDate(2025, 3, 15));
    EXPECT_EQ(texts.patientName, window.Edit01);
    EXPECT_EQ(texts.sex, window.Edit08);
    EXPECT_EQ(texts.reportText, window.Memo2);
    EXPECT_EQ(texts.intervals[Interval::QTc], QStringLiteral("0.420s"));
    EXPECT_EQ(texts.amplitudes[2][Lead::V3], QStringLiteral("- 1.50"));
    EXPECT_EQ(texts.amplitudes[4][Lead::aVL], QStringLiteral("+ 0.20"));
    EXPECT_EQ(texts.amplitudes[0][Lead::D1], QString());
}

TEST(ReportTexts, TimeInTwoDigitParts)
{
    const std::pair<const char*, const char*> cases[] = {
        {"09:41:07", "09:41:07"},
        {"9:41:07", "09:41:07"},
        {"9:5:3", "09:05:03"},
        {"094107", "09:41:07"},
        {"12:30", "12:30"},
        {"1804", "18:04"},
        {"", ""},
        {"abc", ""},
        {"23:59:59.999", "23:59:59"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(printedTimeText(QString::fromLatin1(text)), QString::fromLatin1(shown)) << text;
}

TEST(ReportTexts, MemoLinesWrapAtBlanksAndFillTheirPlaces)
{
    const CanvasFont font{QStringLiteral("Liberation Mono"), 10, false}; // 6 units a character
    EXPECT_EQ(wrappedLines(QStringLiteral("um\r\ndois\ntres"), font, 100, 4),
              (QStringList{"um", "dois", "tres", ""}));
    EXPECT_EQ(wrappedLines(QStringLiteral("aaaa bbbb cccc"), font, 60, 3),
              (QStringList{"aaaa bbbb", "cccc", ""}));
    EXPECT_EQ(wrappedLines(QStringLiteral("abcdefghijklmn"), font, 30, 3),
              (QStringList{"abcde", "fghij", "klmn"}));
    // Text left over shows as an ellipsis at the end of the last line.
    EXPECT_EQ(wrappedLines(QStringLiteral("1\n2\n3\n4\n5\n6"), font, 30, 4),
              (QStringList{"1", "2", "3", QString::fromUtf8("4…")}));
    EXPECT_EQ(wrappedLines(QStringLiteral("aaaa bbbb cccc dddd eeee"), font, 60, 2),
              (QStringList{"aaaa bbbb", QString::fromUtf8("cccc dddd…")}));
    // The line end after the last line is no line of its own.
    EXPECT_EQ(wrappedLines(QStringLiteral("um\r\ndois\r\n"), font, 100, 2), (QStringList{"um", "dois"}));
    EXPECT_EQ(wrappedLines(QString(), font, 30, 2), (QStringList{"", ""}));
}

// A lead with a step of 200 counts a second: the trace advances 25 mm a second and moves 10 mm per
// 100 counts, measured on the drawn line.
TEST(LeadTrace, TwentyFiveMillimetresASecondAndTenMillimetresPerHundredCounts)
{
    LeadSamples samples;
    for (int i = 0; i < LeadSamples::kSamplesPerLead; ++i)
        samples.lead()[i] = (i / 240) % 2 ? 700 : 500;
    RecordingCanvas canvas;
    drawLeadTrace(canvas, samples, 0, 10, 20, 100, 1300, kTrace, 0.25);
    const auto lines = canvas.of(Kind::Polyline);
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<QPointF>& p = lines[0].points;
    ASSERT_EQ(p.size(), 1200u);
    EXPECT_NEAR(p.front().x(), 10, 1e-6);
    EXPECT_NEAR(p.front().y(), 20 + 0.1 * 524, 1e-5);
    // Steps at samples 240, 480...: index 140, 380, ... of the trace.
    const qreal perSecond = (p[1100].x() - p[140].x()) / 4.0;
    EXPECT_NEAR(perSecond, 25.0, 0.25);
    const qreal per100Counts = (p[139].y() - p[140].y()) / 2.0;
    EXPECT_NEAR(per100Counts, 10.0, 0.1);
}

TEST(LeadTrace, LimitedToEightyMillimetresBelowItsOrigin)
{
    LeadSamples samples;
    for (int i = 0; i < 10; ++i) {
        samples.lead()[i] = 0;
        samples.lead()[LeadSamples::kSamplesPerLead + i] = 1100;
    }
    RecordingCanvas canvas;
    drawLeadTrace(canvas, samples, 0, 0, 30, 0, 10, kTrace, 0.25);
    drawLeadTrace(canvas, samples, 1, 0, 30, 0, 10, kTrace, 0.25);
    const auto lines = canvas.of(Kind::Polyline);
    ASSERT_EQ(lines.size(), 2u);
    for (const QPointF& p : lines[0].points)
        EXPECT_FLOAT_EQ(p.y(), 110);
    for (const QPointF& p : lines[1].points)
        EXPECT_FLOAT_EQ(p.y(), 30);
}

TEST(LeadTrace, NothingOutsideTheLeadsStore)
{
    LeadSamples samples;
    RecordingCanvas canvas;
    drawLeadTrace(canvas, samples, 12, 0, 0, 0, 10, kTrace, 1);
    drawLeadTrace(canvas, samples, -1, 0, 0, 0, 10, kTrace, 1);
    drawLeadTrace(canvas, samples, 0, 0, 0, 10, 10, kTrace, 1);
    drawLeadTrace(canvas, samples, 0, 0, 0, 20000, 20640, kTrace, 1);
    EXPECT_TRUE(canvas.primitives.empty());
    drawLeadTrace(canvas, samples, 11, 0, 0, 9900, 10540, kTrace, 1);
    ASSERT_EQ(canvas.primitives.size(), 1u);
    EXPECT_EQ(canvas.primitives[0].points.size(), 100u);
}

// The rhythm strip is the chosen lead from the start of the recording, whatever the review position.
TEST(ReportTraces, RhythmStripOfTheChosenLeadFromTheFirstSample)
{
    LeadSamples samples;
    for (int k = 0; k < kLeadCount; ++k)
        for (int i = 0; i < LeadSamples::kSamplesPerLead; ++i)
            samples.lead()[k * LeadSamples::kSamplesPerLead + i] = 300 + 50 * k + i % 7;
    ReportRequest request;
    request.samples = &samples;
    request.rhythmLead = Lead::V2;
    request.reviewPosition = 2500;
    RecordingCanvas canvas;
    composeReportPage(canvas, request);
    const auto traces = canvas.of(Kind::Polyline, kTrace);
    ASSERT_EQ(traces.size(), 13u);
    EXPECT_NEAR(traces[12].points.front().y(), 165 + 0.1 * (1024 - samples.sample(Lead::V2, 0)), 1e-4);
    EXPECT_NEAR(traces[12].points[5].y(), 165 + 0.1 * (1024 - samples.sample(Lead::V2, 5)), 1e-4);
    EXPECT_NEAR(traces[0].points.front().y(), 45 + 0.1 * (1024 - samples.sample(Lead::D1, 2500)), 1e-4);
    const auto names = canvas.of(Kind::PageText);
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const Primitive& p) {
        return p.text == QLatin1String("V2") && p.at == QPointF(1, 198);
    }));
}

TEST(ReportGrid, WithoutTheGridTheSignaturesBoxStillBlanksItsPlace)
{
    for (const bool landscape : {true, false}) {
        ReportRequest request;
        request.options = ReportOptions{landscape, false, false};
        RecordingCanvas canvas;
        composeReportPage(canvas, request);
        EXPECT_TRUE(canvas.of(Kind::Stroke, kGrid).empty());
        const auto fills = canvas.of(Kind::Fill);
        if (landscape) {
            ASSERT_EQ(fills.size(), 1u);
            EXPECT_EQ(fills[0].rect, QRectF(200, 160, 80, 40));
            EXPECT_EQ(fills[0].colour, qRgb(255, 255, 255));
        } else {
            EXPECT_TRUE(fills.empty());
        }
        EXPECT_TRUE(canvas.of(Kind::Polyline).empty()); // no recording, no traces
        EXPECT_TRUE(canvas.of(Kind::Picture).empty());  // no logo
    }
}

// A large logo is embedded at 600 dpi at most, its proportions kept.
TEST(ReportLogo, AtMostSixHundredDotsPerInch)
{
    ReportRequest request;
    request.logo = QImage(4000, 1000, QImage::Format_RGB32);
    request.logo.fill(Qt::blue);
    RecordingCanvas canvas;
    composeReportPage(canvas, request);
    const auto pictures = canvas.of(Kind::Picture);
    ASSERT_EQ(pictures.size(), 1u);
    const QRectF& r = pictures[0].rect; // 49 x 12.25 mm in the portrait plain page's 49 x 19 mm box
    EXPECT_NEAR(r.width(), 49, 1e-9);
    EXPECT_NEAR(r.height(), 12.25, 1e-9);
    EXPECT_NEAR(r.center().y(), 10.5, 1e-9);
    EXPECT_LE(pictures[0].imageSize.width(), int(49 / 25.4 * 600) + 1);
    EXPECT_NEAR(double(pictures[0].imageSize.width()) / pictures[0].imageSize.height(), 4.0, 0.01);
}

} // namespace
} // namespace quorvex
