// The report as a PDF file, read back with poppler's tools and from the page's own content stream.
#include "capture/leadsamples.h"
#include "pagelabels.h"
#include "pdfpage.h"
#include "platform/qt/qtpdfrenderer.h"
#include "report/reportlayout.h"
#include "report/reportoutput.h"
#include "samplereport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace quorvex {
namespace {

using testing::PdfStroke;

constexpr QRgb kGrid = qRgb(219, 255, 219);
constexpr QRgb kTrace = qRgb(0, 0, 64);

const ReportVariant kAllVariants[] = {ReportVariant::LandscapeWithAmplitudes,
                                      ReportVariant::PortraitWithAmplitudes, ReportVariant::LandscapePlain,
                                      ReportVariant::PortraitPlain};

std::string variantName(ReportVariant v)
{
    static const char* const names[] = {"LandscapeWithAmplitudes", "PortraitWithAmplitudes", "LandscapePlain",
                                        "PortraitPlain"};
    return names[int(v)];
}

// The sample exam's report of one variant, with a JPEG logo, written to a temporary folder.
class ReportPdf : public ::testing::TestWithParam<ReportVariant>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const ReportVariant v = GetParam();
        request =
            testing::sampleReportRequest(samples, ReportOptions{isLandscape(v), hasAmplitudeTable(v), true});
        QImage logo(240, 160, QImage::Format_RGB32);
        logo.fill(qRgb(200, 30, 30));
        const QString logoPath = dir.filePath(QStringLiteral("logo.jpg"));
        ASSERT_TRUE(logo.save(logoPath, "JPEG"));
        request.logo = QImage(logoPath);
        path = dir.filePath(QStringLiteral("laudo.pdf"));
        QtPdfRenderer renderer;
        const auto written = writeReportPdf(renderer, request, path);
        ASSERT_TRUE(written) << reportFailureText(written, path).toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        pdf = f.readAll();
    }

    // Page millimetres of a point inside the margins.
    QPointF onPage(QPointF inside) const
    {
        const QMarginsF m = pageGeometry(GetParam()).margins;
        return inside + QPointF(m.left(), m.top());
    }

    QTemporaryDir dir;
    LeadSamples samples;
    ReportRequest request;
    QString path;
    QByteArray pdf;
};

TEST_P(ReportPdf, OneA4PageOfItsOrientationWithEmbeddedFontsAndAJpegLogo)
{
    const bool landscape = isLandscape(GetParam());
    const QString info = QString::fromUtf8(testing::popplerOutput(QStringLiteral("pdfinfo"), {path}));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("PDF version:\\s+1.4\\n"))));
    EXPECT_TRUE(info.contains(landscape ? QStringLiteral("842 x 595 pts (A4)")
                                        : QStringLiteral("595 x 842 pts (A4)")))
        << info.toStdString();
    const QSizeF size = testing::pdfPageSize(pdf);
    EXPECT_NEAR(size.width(), landscape ? 297 : 210, 0.5);
    EXPECT_NEAR(size.height(), landscape ? 210 : 297, 0.5);

    // Columns: name, type, encoding, emb, sub, uni, object number and generation.
    QStringList embedded;
    const QString fonts = QString::fromUtf8(testing::popplerOutput(QStringLiteral("pdffonts"), {path}));
    for (const QString& line : fonts.split(QLatin1Char('\n')).mid(2)) {
        const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (columns.size() < 7)
            continue;
        EXPECT_EQ(columns[columns.size() - 5], QStringLiteral("yes")) << line.toStdString();
        embedded << columns.front();
    }
    embedded.sort();
    EXPECT_EQ(embedded,
              (QStringList{QStringLiteral("LiberationMono-Bold"), QStringLiteral("LiberationSans-Bold")}));

    const QStringList images = QString::fromUtf8(testing::popplerOutput(QStringLiteral("pdfimages"),
                                                                        {QStringLiteral("-list"), path}))
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                   .mid(2);
    ASSERT_EQ(images.size(), 1);
    EXPECT_TRUE(images[0].contains(QStringLiteral(" jpeg "))) << images[0].toStdString();
}

// Every text of the variant where the layout puts it, as poppler reads it from the page.
TEST_P(ReportPdf, TextsAtTheirMillimetres)
{
    const auto words = testing::pdfWords(path);
    ASSERT_FALSE(words.empty());
    int checked = 0;
    for (const testing::PageLabel& l : testing::samplePageLabels()) {
        if (l.variant != GetParam())
            continue;
        ++checked;
        const QPointF expected = onPage(l.at);
        qreal nearest = std::numeric_limits<qreal>::max();
        for (const testing::PdfWord& w : words)
            if (w.text == QString::fromUtf8(l.word))
                nearest =
                    std::min(nearest, std::hypot(w.box.left() - expected.x(), w.box.top() - expected.y()));
        EXPECT_LE(nearest, 0.5) << l.word << " at " << l.at.x() << ", " << l.at.y();
    }
    EXPECT_GT(checked, 20);
}

// Grid lines of width 1 on the whole multiples of 5 mm, the thinnest elsewhere, in the PDF itself.
TEST_P(ReportPdf, GridLineWidthsByTheirCoordinate)
{
    const QRectF grid = pageGeometry(GetParam()).grid;
    int lines = 0;
    for (const PdfStroke& s : testing::pdfStrokes(pdf)) {
        if (s.colour != kGrid)
            continue;
        ASSERT_EQ(s.subpaths.size(), 1u);
        ASSERT_EQ(s.subpaths[0].size(), 2u);
        const QPointF a = s.subpaths[0][0] - onPage({0, 0});
        const QPointF b = s.subpaths[0][1] - onPage({0, 0});
        const bool vertical = std::abs(a.x() - b.x()) < 1e-3;
        const qreal at = vertical ? a.x() : a.y();
        ASSERT_NEAR(at, std::round(at), 1e-3);
        const int millimetre = int(std::lround(at));
        EXPECT_NEAR(s.width, penMillimetres(millimetre % 5 == 0 ? 1 : 0), 1e-4) << millimetre;
        EXPECT_NEAR(vertical ? std::min(a.y(), b.y()) : std::min(a.x(), b.x()),
                    vertical ? grid.top() : grid.left(), 1e-3);
        ++lines;
    }
    EXPECT_EQ(lines, int(grid.width() + grid.height()) + 2);
    EXPECT_GT(penMillimetres(1), penMillimetres(0));
}

// The lead sections as vector lines: 25 mm per second across and 10 mm per 100 counts down, measured
// on the page within 1 %, from a lead that steps by 200 counts every second.
TEST_P(ReportPdf, TraceScaleOnThePage)
{
    for (int i = 0; i < LeadSamples::kSamplesPerLead; ++i)
        samples.lead()[i] = (i / 240) % 2 ? 700 : 500;
    request.reviewPosition = 0;
    QtPdfRenderer renderer;
    ASSERT_TRUE(writeReportPdf(renderer, request, path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto strokes = testing::pdfStrokes(f.readAll());

    const QPointF origin = onPage(pageGeometry(GetParam()).traceOrigins[Lead::D1]);
    std::vector<QPointF> d1;
    for (const PdfStroke& s : strokes)
        if (s.colour == kTrace && !s.subpaths.empty() && std::abs(s.subpaths[0][0].x() - origin.x()) < 1e-3 &&
            std::abs(s.subpaths[0][0].y() - (origin.y() + 52.4)) < 1e-3)
            for (const auto& sub : s.subpaths)
                d1.insert(d1.end(), sub.begin(), sub.end());
    ASSERT_GE(d1.size(), 577u);
    const auto traceStrokes =
        std::count_if(strokes.begin(), strokes.end(), [](const PdfStroke& s) { return s.colour == kTrace; });
    EXPECT_EQ(traceStrokes, 13);
    // A step up (200 counts) at samples 240 and 480.
    EXPECT_NEAR(d1[239].y() - d1[240].y(), 20.0, 0.2);
    EXPECT_NEAR(d1[479].y() - d1[480].y(), -20.0, 0.2);
    EXPECT_NEAR(d1[480].x() - d1[240].x(), 25.0, 0.25);
    EXPECT_NEAR(d1[240].x() - d1[0].x(), 25.0, 0.25);
}

// On the page as printed: a black 1 mV pulse, 10 mm high at the sample's gain of 10 mm/mV and 5 mm
// (200 ms) wide, at the start of each row of leads and of the rhythm strip.
TEST_P(ReportPdf, CalibrationPulsesOnThePage)
{
    const PageGeometry& g = pageGeometry(GetParam());
    const QPointF start(8.35, 51.2); // past the lead names, on the baseline
    std::vector<QPointF> expected;
    for (const QPointF& origin : g.traceOrigins)
        if (origin.x() == 0)
            expected.push_back(onPage(origin + start));
    expected.push_back(onPage(g.rhythmOrigin + start));
    std::vector<QPointF> found;
    for (const PdfStroke& s : testing::pdfStrokes(pdf)) {
        if (s.colour != qRgb(0, 0, 0) || s.subpaths.size() != 1 || s.subpaths[0].size() != 4)
            continue;
        const auto& p = s.subpaths[0];
        if (std::abs(p[0].y() - p[1].y() - 10) < 0.05 && std::abs(p[2].x() - p[1].x() - 5) < 0.05 &&
            std::abs(p[3].y() - p[0].y()) < 0.05)
            found.push_back(p[0]);
    }
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_NEAR(found[i].x(), expected[i].x(), 0.05) << i;
        EXPECT_NEAR(found[i].y(), expected[i].y(), 0.05) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Report, ReportPdf, ::testing::ValuesIn(kAllVariants),
                         [](const ::testing::TestParamInfo<ReportVariant>& info) {
                             return variantName(info.param);
                         });

// The sample exam as an exam file, for the README's report pictures (`quorvex-cli report` on it,
// then `pdftoppm -png`): run with QUORVEX_SHOT_DIR set.
TEST(Shot, SampleExamFile)
{
    const QString dir = qEnvironmentVariable("QUORVEX_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP();
    QFile file(QDir(dir).filePath(QStringLiteral("exame.crv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(testing::sampleExamFile());
}

} // namespace
} // namespace quorvex
