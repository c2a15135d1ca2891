#include "capture/leadsamples.h"
#include "display/paintercanvas.h"
#include "display/pixelcanvas.h"
#include "display/tracerenderer.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace quorvex {
namespace {

constexpr QRgb kRed = 0xFFC00000;
constexpr QRgb kBlue = 0xFF0000C0;
constexpr QRgb kPaper = 0xFFF0F0F0;

QImage blankPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(kPaper);
    return picture;
}

// The same drawing on a blank picture through the pixel canvas, and through a painter canvas that
// maps each unit onto scale x scale pixels of a picture that much larger.
struct TwoPictures
{
    QImage pixels;
    QImage painted;
};
TwoPictures drawTwice(QSize size, const std::function<void(Canvas&)>& draw, int scale = 1)
{
    TwoPictures result{blankPicture(size.width(), size.height()),
                       blankPicture(size.width() * scale, size.height() * scale)};
    PixelCanvas pixelCanvas(result.pixels);
    draw(pixelCanvas);
    QPainter painter(&result.painted);
    {
        PainterCanvas painterCanvas(painter, QTransform::fromScale(scale, scale));
        draw(painterCanvas);
    }
    painter.end();
    return result;
}

bool colourWithin(const QImage& picture, int x0, int y0, int x1, int y1, QRgb colour)
{
    for (int y = std::max(y0, 0); y <= std::min(y1, picture.height() - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, picture.width() - 1); ++x)
            if (picture.pixel(x, y) == colour)
                return true;
    return false;
}

// Which units of a picture (scale x scale pixels each) hold a pixel of the colour, or have one in
// a neighbouring unit.
class NearColour
{
public:
    NearColour(const QImage& picture, QRgb colour, int scale)
        : m_width(picture.width() / scale), m_height(picture.height() / scale),
          m_near(std::size_t(m_width * m_height), false)
    {
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (picture.pixel(x, y) != colour)
                    continue;
                for (int v = y / scale - 1; v <= y / scale + 1; ++v)
                    for (int u = x / scale - 1; u <= x / scale + 1; ++u)
                        if (u >= 0 && v >= 0 && u < m_width && v < m_height)
                            m_near[std::size_t(v * m_width + u)] = true;
            }
        }
    }
    bool at(int u, int v) const { return m_near[std::size_t(v * m_width + u)]; }

private:
    int m_width;
    int m_height;
    std::vector<bool> m_near;
};

// The painted picture (scale x scale pixels per unit) against the pixel canvas's: a trace pixel in
// either has a trace pixel within one unit in the other, and every other difference lies within
// one unit of a trace in both (where a trace moved by a pixel, what lies under it shows).
void expectTracesWithinAUnit(const TwoPictures& p, QRgb trace, int scale = 1)
{
    const NearColour nearPixels(p.pixels, trace, 1);
    const NearColour nearPainted(p.painted, trace, scale);
    int failures = 0;
    for (int y = 0; y < p.painted.height() && failures < 10; ++y) {
        for (int x = 0; x < p.painted.width() && failures < 10; ++x) {
            const int u = x / scale;
            const int v = y / scale;
            const QRgb painted = p.painted.pixel(x, y);
            const QRgb pixel = p.pixels.pixel(u, v);
            const bool ok = painted == trace ? nearPixels.at(u, v)
                            : pixel == trace
                                ? nearPainted.at(u, v)
                                : painted == pixel || (nearPixels.at(u, v) && nearPainted.at(u, v));
            if (!ok) {
                ADD_FAILURE() << "painted (" << x << ", " << y << ") " << std::hex << painted << " against "
                              << pixel;
                ++failures;
            }
        }
    }
}

enum class Expect
{
    SamePixels,   // pixel-aligned: both pictures equal
    WithinAPixel, // diagonal lines
    Nothing,      // both pictures left blank
};
struct PrimitiveCase
{
    const char* name;
    std::function<void(Canvas&)> draw;
    Expect expect;
};

void PrintTo(const PrimitiveCase& c, std::ostream* os)
{
    *os << c.name;
}

class PixelRules : public ::testing::TestWithParam<PrimitiveCase>
{};

TEST_P(PixelRules, PainterCanvasSetsThePixelsThePixelCanvasSets)
{
    const TwoPictures p = drawTwice(QSize(40, 30), GetParam().draw);
    switch (GetParam().expect) {
    case Expect::SamePixels:
        EXPECT_EQ(p.painted, p.pixels);
        break;
    case Expect::WithinAPixel:
        expectTracesWithinAUnit(p, kRed);
        break;
    case Expect::Nothing:
        EXPECT_EQ(p.pixels, blankPicture(40, 30));
        EXPECT_EQ(p.painted, blankPicture(40, 30));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Canvas, PixelRules,
    ::testing::Values(
        PrimitiveCase{"Downwards", [](Canvas& c) { c.verticalLine(5, 2, 20, kRed); }, Expect::SamePixels},
        PrimitiveCase{"Upwards", [](Canvas& c) { c.verticalLine(5, 20, 2, kRed); }, Expect::SamePixels},
        PrimitiveCase{"Leftwards", [](Canvas& c) { c.horizontalLine(30, 3, 7, kRed); }, Expect::SamePixels},
        PrimitiveCase{"ClippedAtTheEdges",
                      [](Canvas& c) {
                          c.fillRect(-5, -5, 10, 50, kBlue);
                          c.horizontalLine(-3, 60, 29, kRed);
                          c.verticalLine(39, -10, 100, kRed);
                          c.horizontalLine(60, -3, 0, kRed);
                      },
                      Expect::SamePixels},
        PrimitiveCase{"DotsUpToAndIncludingTheLast", [](Canvas& c) { c.dots(7, 1, 26, 5, kRed); },
                      Expect::SamePixels},
        PrimitiveCase{"NothingWithoutExtent",
                      [](Canvas& c) {
                          c.fillRect(10, 10, 10, 20, kRed);
                          c.fillRect(20, 10, 15, 20, kRed);
                          c.line(3, 3, 3, 3, kRed);
                          c.verticalLine(4, 9, 9, kRed);
                      },
                      Expect::Nothing},
        PrimitiveCase{"Steep", [](Canvas& c) { c.line(2, 1, 9, 28, kRed); }, Expect::WithinAPixel},
        PrimitiveCase{"ShallowUpwards", [](Canvas& c) { c.line(35, 25, 3, 4, kRed); }, Expect::WithinAPixel},
        PrimitiveCase{"LeavingThePicture", [](Canvas& c) { c.line(20, 15, 60, 40, kRed); },
                      Expect::WithinAPixel}),
    [](const ::testing::TestParamInfo<PrimitiveCase>& info) { return std::string(info.param.name); });

TEST(CanvasLines, CoverTheirStartAndNotTheirEnd)
{
    for (const auto& [x0, y0, x1, y1] : {std::array{2, 1, 9, 28}, {35, 25, 3, 4}, {4, 20, 30, 18}}) {
        const TwoPictures p = drawTwice(QSize(40, 30), [&](Canvas& c) { c.line(x0, y0, x1, y1, kRed); });
        for (const QImage* picture : {&p.pixels, &p.painted}) {
            EXPECT_EQ(picture->pixel(x0, y0), kRed) << x0 << "," << y0;
            EXPECT_EQ(picture->pixel(x1, y1), kPaper) << x1 << "," << y1;
        }
    }
}

void fillWave(LeadSamples& samples)
{
    for (int k = 0; k < kLeadCount; ++k)
        for (int i = 0; i < LeadSamples::kSamplesPerLead; ++i)
            samples.lead()[k * LeadSamples::kSamplesPerLead + i] =
                512 + int(400 * std::sin(i * 0.05 + k) + 150 * std::sin(i * 0.4));
}

// The static grid, the live sweep through a wrap of both sweeps, the review and the strip.
void drawSession(Canvas& canvas, const TraceLayout& layout, int clientWidth, int clientHeight, bool labels)
{
    LeadSamples samples;
    fillWave(samples);
    TraceRenderer renderer(canvas, samples);
    renderer.setColours(kBlue, kRed);
    renderer.setLayout(layout);
    renderer.drawInitialGrid();
    renderer.drawStaticGrid(clientWidth, clientHeight);
    samples.resetForAcquisition();
    renderer.sweep().resetColumns();
    const int blocks = layout.traceWidth / TraceRenderer::kColumnsPerBlock + 3;
    for (int b = 0; b < blocks; ++b)
        samples.sweepDrawn(renderer.drawBlock());
    if (labels) {
        renderer.drawReview(241, layout.halfWidth - TraceRenderer::kReviewMargin);
        renderer.drawLast8Seconds();
    }
}

TEST(PainterCanvas, DrawsTheGridsOnTheSamePixels)
{
    const TraceLayout layout = TraceLayout::compute(820, 908, 530);
    const TwoPictures p = drawTwice(QSize(1100, 830), [&](Canvas& c) {
        LeadSamples samples;
        TraceRenderer renderer(c, samples);
        renderer.setLayout(layout);
        renderer.drawInitialGrid();
        EXPECT_EQ(c.size(), QSize(1100, 830));
        renderer.drawStaticGrid(1088, 820);
    });
    EXPECT_EQ(p.painted, p.pixels);
}

TEST(PainterCanvas, DrawsTracesAndLabelsWithinAPixel)
{
    const TraceLayout layout = TraceLayout::compute(820, 908, 530);
    const TwoPictures p =
        drawTwice(QSize(1100, 830), [&](Canvas& c) { drawSession(c, layout, 1088, 820, true); });
    expectTracesWithinAUnit(p, kRed);
}

// One call of the renderer draws a print picture three times as fine: the grid lands on exactly the
// pixels the live picture's grid covers, scaled, and the traces within one unit of them.
TEST(PainterCanvas, DrawsInAnotherUnit)
{
    const TraceLayout layout = TraceLayout::compute(415, 300, 400);
    const QSize size(320, 420);
    const TwoPictures grid = drawTwice(
        size,
        [&](Canvas& c) {
            LeadSamples samples;
            TraceRenderer renderer(c, samples);
            renderer.setLayout(layout);
            renderer.drawInitialGrid();
            EXPECT_EQ(c.size(), size);
            renderer.drawStaticGrid(310, 415);
        },
        3);
    EXPECT_EQ(grid.painted, grid.pixels.scaled(size * 3));

    const TwoPictures session = drawTwice(
        size, [&](Canvas& c) { drawSession(c, layout, 310, 415, false); }, 3);
    expectTracesWithinAUnit(session, kRed, 3);
}

// A page is laid out in millimetres: a stroke lands where the unit's scale and offset put it, with
// its width in the same unit (0: the thinnest line).
TEST(PainterCanvas, StrokesInPageUnits)
{
    QImage page = blankPicture(400, 300);
    QPainter painter(&page);
    {
        PainterCanvas canvas(painter, QTransform(4, 0, 0, 4, 20, 10)); // 4 px per mm, margins 20 and 10 px
        canvas.stroke(QLineF(10, 20, 60, 20), kRed, 0);
        canvas.stroke(QLineF(10, 50, 60, 50), kBlue, 2);
    }
    EXPECT_EQ(painter.worldTransform(), QTransform()); // the caller's painter is left as it was
    painter.end();
    auto rowsOf = [&](int x, QRgb colour) {
        std::vector<int> rows;
        for (int y = 0; y < page.height(); ++y)
            if (page.pixel(x, y) == colour)
                rows.push_back(y);
        return rows;
    };
    EXPECT_EQ(rowsOf(150, kRed), std::vector<int>{90});
    EXPECT_EQ(rowsOf(150, kBlue), (std::vector<int>{206, 207, 208, 209, 210, 211, 212, 213}));
    EXPECT_TRUE(colourWithin(page, 59, 89, 61, 91, kRed));
    EXPECT_FALSE(colourWithin(page, 0, 0, 55, 299, kRed));
    EXPECT_FALSE(colourWithin(page, 265, 0, 399, 299, kRed));
}

// Which pixels of a picture hold a colour: their bounding box, in pixels.
QRect boundsOf(const QImage& picture, QRgb colour)
{
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The page primitives in a unit of 10 pixels.
QImage drawPage(const std::function<void(Canvas&)>& draw)
{
    QImage page = blankPicture(400, 300);
    QPainter painter(&page);
    {
        PainterCanvas canvas(painter, QTransform::fromScale(10, 10));
        draw(canvas);
    }
    return page;
}

// Text is placed by the top of its font's ascent: the top of a capital lies lower by the ascent less
// the capital's height, its foot on the baseline, one ascent below the point given.
TEST(PainterCanvas, PlacesPageTextByItsTopLeftCorner)
{
    for (const char* family : {"Liberation Sans", "Liberation Mono"}) {
        const CanvasFont font{QString::fromLatin1(family), 10, true};
        const QImage page =
            drawPage([&](Canvas& c) { c.pageText(QPointF(5, 5), QStringLiteral("EH"), font, kRed); });
        const QRect ink = boundsOf(page, kRed);
        const QFontMetricsF reference(font.referenceFont());
        const qreal capTop = 5 + font.ascent() - reference.capHeight() * font.scale();
        EXPECT_NEAR(ink.top() / 10.0, capTop, 0.2) << family;
        EXPECT_NEAR((ink.bottom() + 1) / 10.0, 5 + font.ascent(), 0.2) << family;
        EXPECT_NEAR(ink.left() / 10.0, 5, 1.0) << family;
        EXPECT_NEAR(font.ascent(), 10 * reference.ascent() / 100, 1e-9);
    }
}

TEST(PainterCanvas, DrawsOutlinesArcsFillsAndPicturesInPageUnits)
{
    // A rounded frame: its straight edges, no ink at the square corners.
    const QImage frame = drawPage([](Canvas& c) { c.rectangle(QRectF(2, 2, 30, 20), 2, kRed, 0.2); });
    EXPECT_EQ(frame.pixel(170, 20), kRed);
    EXPECT_EQ(frame.pixel(20, 120), kRed);
    EXPECT_EQ(frame.pixel(320, 120), kRed);
    EXPECT_NE(frame.pixel(20, 20), kRed);
    EXPECT_NE(frame.pixel(320, 220), kRed);

    // A quarter circle from twelve o'clock to nine o'clock (anticlockwise) in its bounds.
    const QImage quarter = drawPage([](Canvas& c) { c.arc(QRectF(10, 10, 8, 8), 90, 90, kRed, 0.2); });
    const QRect arcInk = boundsOf(quarter, kRed);
    EXPECT_NEAR(arcInk.left(), 100, 2);
    EXPECT_NEAR(arcInk.top(), 100, 2);
    EXPECT_NEAR(arcInk.right(), 140, 2);
    EXPECT_NEAR(arcInk.bottom(), 140, 2);

    const QImage filled = drawPage([](Canvas& c) { c.fill(QRectF(1.5, 2, 3, 1), kBlue); });
    EXPECT_EQ(boundsOf(filled, kBlue), QRect(15, 20, 30, 10));

    QImage logo(4, 2, QImage::Format_RGB32);
    logo.fill(kBlue);
    const QImage pictured = drawPage([&](Canvas& c) { c.picture(QRectF(10, 10, 8, 4), logo); });
    EXPECT_EQ(boundsOf(pictured, kBlue), QRect(100, 100, 80, 40));

    // A trace of one sample is a dot; of several, one line through them all.
    const QPointF one[] = {QPointF(20, 20)};
    EXPECT_FALSE(boundsOf(drawPage([&](Canvas& c) { c.polyline(one, kRed, 0.5); }), kRed).isEmpty());
    const QPointF three[] = {QPointF(1, 1), QPointF(11, 1), QPointF(11, 6)};
    const QImage traced = drawPage([&](Canvas& c) { c.polyline(three, kRed, 0.2); });
    EXPECT_EQ(traced.pixel(60, 10), kRed);
    EXPECT_EQ(traced.pixel(110, 35), kRed);
    EXPECT_NE(traced.pixel(60, 35), kRed);
}

// On the live picture the page primitives go through a painter: the same pixels as a painter canvas.
TEST(PixelCanvas, DrawsPagePrimitivesAsAPainterCanvas)
{
    const QPointF trace[] = {QPointF(3, 25), QPointF(12, 4), QPointF(30, 20)};
    QImage logo(3, 3, QImage::Format_RGB32);
    logo.fill(kBlue);
    const TwoPictures p = drawTwice(QSize(40, 30), [&](Canvas& c) {
        c.fill(QRectF(1, 1, 5, 5), kBlue);
        c.rectangle(QRectF(2, 2, 30, 20), 2, kRed, 1);
        c.arc(QRectF(20, 5, 8, 8), 90, 90, kRed, 1);
        c.polyline(trace, kRed, 1);
        c.picture(QRectF(33, 2, 6, 6), logo);
        c.pageText(QPointF(4, 10), QStringLiteral("D2"),
                   CanvasFont{QStringLiteral("Liberation Mono"), 6, true}, kBlue);
    });
    EXPECT_EQ(p.painted, p.pixels);
}

// A painter that draws text or a stroke in the middle of a batch may give the picture new pixels
// (when a copy shares them); the pixels drawn after it must land in the picture, not in the copy.
TEST(PixelCanvas, PixelsAfterAPainterInOneBatchReachThePicture)
{
    const std::function<void(Canvas&)> painterDrawings[] = {
        [](Canvas& c) { c.text(2, 2, QStringLiteral("1s"), kBlue); },
        [](Canvas& c) { c.stroke(QLineF(2, 5, 30, 5), kBlue, 1); },
    };
    for (const auto& paint : painterDrawings) {
        QImage picture = blankPicture(40, 40);
        PixelCanvas canvas(picture);
        Canvas::Batch batch(canvas);
        const QImage copy = picture;
        paint(canvas);
        canvas.verticalLine(35, 0, 40, kRed);
        EXPECT_EQ(copy, blankPicture(40, 40));
        EXPECT_EQ(picture.pixel(35, 20), kRed);
        EXPECT_NE(picture.copy(0, 0, 31, 21), blankPicture(31, 21)); // what the painter drew
    }
}

} // namespace
} // namespace quorvex
