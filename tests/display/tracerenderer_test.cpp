#include "capture/leadsamples.h"
#include "display/tracerenderer.h"
#include "fakes/recordingcanvas.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace quorvex {
namespace {

using enum Lead;

constexpr QRgb kWhite = 0xFFFFFFFF;

// The designed size: label column 530 high gives rowStep 50.
TraceLayout designedLayout(int traceWidth = 908, int clientHeight = 820)
{
    return TraceLayout::compute(clientHeight, traceWidth, 530);
}

class TraceRendererTest : public ::testing::Test
{
protected:
    TraceRendererTest()
    {
        picture.fill(Qt::white);
        renderer.setLayout(designedLayout());
    }

    void fillLead(Lead lead, int value, int from = 0, int to = LeadSamples::kSamplesPerLead)
    {
        for (int i = from; i < to; ++i)
            samples.lead()[leadIndex(lead) * LeadSamples::kSamplesPerLead + i] = value;
    }
    void fillAll(int value)
    {
        for (int k = 0; k < kLeadCount; ++k)
            fillLead(leadAt(k), value);
    }
    // A block of the live sweep, taken over by the store as its owner does in the program.
    SweepDrawn drawBlock()
    {
        const SweepDrawn drawn = renderer.drawBlock();
        samples.sweepDrawn(drawn);
        return drawn;
    }

    QImage picture{1500, 1000, QImage::Format_RGB32};
    LeadSamples samples;
    TraceRenderer renderer{picture, samples};
};

TEST(TraceLayout, RowsAndStripAreClamped)
{
    const TraceLayout l = designedLayout();
    EXPECT_EQ(l.rowStep, 50);
    EXPECT_EQ(l.halfWidth, 454);
    EXPECT_EQ(l.leadY(D1, 1023), 1); // 0 + 50 - 200 limited to 1
    EXPECT_EQ(l.leadY(D1, 0), 362);  // 512 + 50 - 200
    EXPECT_EQ(l.leadY(V1, 0), 362);  // the chest leads use the same rows
    EXPECT_EQ(TraceLayout::compute(700, 908, 530).leadY(aVF, 0), 700 - 5 - 170); // row 6 meets the strip
    const int h = l.plotHeight;
    EXPECT_EQ(l.rhythmY(512), h - 94);
    EXPECT_EQ(l.rhythmY(1023), h - 170);
    EXPECT_EQ(l.rhythmY(0), h);
    for (int s : {0, 1, 300, 700, 1023, 5000, -50})
        EXPECT_GE(l.rhythmY(s), l.stripTop()) << s;
}

// A copy of the live picture (the print picture and the PDF take them) must keep what it held, and
// the canvas must go on drawing into the live picture after the copy is gone.
TEST_F(TraceRendererTest, DrawingNeverReachesACopyOfThePicture)
{
    fillAll(512);
    renderer.drawStaticGrid(1580, 825);
    renderer.sweep().resetColumns();
    {
        const QImage copy = picture;
        const QImage before = copy.copy();
        renderer.drawReview(0, 350); // draws lines and the time labels (text)
        EXPECT_EQ(copy, before);
        EXPECT_NE(picture, before);
    }
    // The copy is gone: drawing again must land in the picture, not in freed memory.
    const QImage afterReview = picture.copy();
    renderer.setColours(qRgb(200, 0, 0), qRgb(0, 0, 200));
    renderer.drawReview(0, 350);
    EXPECT_NE(picture, afterReview);
}

TEST_F(TraceRendererTest, StaticGridHasTwoPixelMajorLines)
{
    renderer.drawStaticGrid(1580, 825);
    const QRgb grid = renderer.gridColour();
    const int y = 3; // not on a horizontal line
    EXPECT_EQ(picture.pixel(0, y), grid);
    EXPECT_EQ(picture.pixel(1, y), grid); // millimetre 0 is a major one
    EXPECT_EQ(picture.pixel(2, y), kWhite);
    EXPECT_EQ(picture.pixel(5, y), grid); // millimetre 1 starts at x 5 (5*5/24 = 1)
    EXPECT_EQ(picture.pixel(6, y), kWhite);
    EXPECT_EQ(picture.pixel(24, y), grid); // millimetre 5: x 24 and 25
    EXPECT_EQ(picture.pixel(25, y), grid);
    EXPECT_EQ(picture.pixel(26, y), kWhite);
    EXPECT_EQ(picture.pixel(454 + 24, y), grid); // the right column repeats the left one
    EXPECT_EQ(picture.pixel(454 + 25, y), grid);
    // Horizontal lines every 5 px, doubled every 25.
    EXPECT_EQ(picture.pixel(3, 25), grid);
    EXPECT_EQ(picture.pixel(3, 26), grid);
    EXPECT_EQ(picture.pixel(3, 27), kWhite);
    EXPECT_EQ(picture.pixel(3, 30), grid);
    EXPECT_EQ(picture.pixel(3, 31), kWhite);
}

TEST_F(TraceRendererTest, LiveSweepDrawsGridColumnsAndTraces)
{
    fillAll(512);
    samples.resetForAcquisition();
    renderer.sweep().resetColumns();
    for (int i = 0; i < 20; ++i)
        samples.commitFrame();
    for (int block = 0; block < 3; ++block)
        EXPECT_FALSE(drawBlock().wrapped);
    EXPECT_EQ(samples.framesSinceDraw(), 0u);
    EXPECT_EQ(samples.readIndex(), 60);
    EXPECT_EQ(renderer.sweep().col12, 30);

    const QRgb grid = renderer.gridColour();
    const QRgb trace = renderer.traceColour();
    const int y = 3;
    EXPECT_EQ(picture.pixel(24, y), grid);
    EXPECT_EQ(picture.pixel(25, y), grid);
    EXPECT_EQ(picture.pixel(26, y), kWhite);
    EXPECT_EQ(picture.pixel(30, y), trace); // the sweep bar beside the last column drawn
    // A flat trace of 512 in row 1: y = 256 + 50 - 200.
    EXPECT_EQ(picture.pixel(10, 106), trace);
    EXPECT_EQ(picture.pixel(454 + 10, 106), trace); // V1 in the right column
    // The rhythm strip (D2) at plotHeight - 94.
    const int h = renderer.layout().plotHeight;
    EXPECT_EQ(picture.pixel(10, h - 94), trace);
    // The grid points of the strip.
    EXPECT_EQ(picture.pixel(13, h - 170 + 5 - (h - 170) % 5), grid);
}

TEST_F(TraceRendererTest, RhythmSweepWrapStartsTheCaptureStoreAfresh)
{
    renderer.setLayout(designedLayout(100));
    samples.resetForAcquisition();
    renderer.sweep().resetColumns();
    for (int i = 0; i < 500; ++i)
        samples.commitFrame();
    int blocks = 0;
    while (!drawBlock().wrapped)
        ASSERT_LT(++blocks, 20);
    // Columns 0..99 take exactly ten blocks, the last one ending at the wrap.
    EXPECT_EQ(blocks, 9);
    EXPECT_EQ(samples.count(), 0);
    EXPECT_EQ(samples.readIndex(), 0);
    EXPECT_EQ(renderer.sweep().col12, 1);
    EXPECT_EQ(renderer.sweep().colRhythm, 1);
    // The twelve-lead sweep wrapped at the middle before that.
    (void)drawBlock();
    EXPECT_EQ(renderer.sweep().col12, 11);
}

// The renderer only reads the store: what a block did to the sweep goes back to the store's owner,
// who takes it over. A wrap ends the block at the column it happened in.
TEST_F(TraceRendererTest, ABlockTellsWhatItDidAndLeavesTheStoreToItsOwner)
{
    renderer.setLayout(designedLayout(100));
    samples.resetForAcquisition();
    renderer.sweep().resetColumns();
    for (int i = 0; i < 40; ++i)
        samples.commitFrame();
    const SweepDrawn first = renderer.drawBlock();
    EXPECT_EQ(first, (SweepDrawn{TraceRenderer::kColumnsPerBlock, false}));
    EXPECT_EQ(samples.readIndex(), 0);
    EXPECT_EQ(samples.framesSinceDraw(), 40u);
    samples.sweepDrawn(first);
    EXPECT_EQ(samples.readIndex(), 2 * TraceRenderer::kColumnsPerBlock);
    EXPECT_EQ(samples.framesSinceDraw(), 0u);

    // The next block reads on from where the owner moved the sweep.
    const QImage before = picture.copy();
    SweepDrawn drawn = renderer.drawBlock();
    EXPECT_NE(picture, before);
    int columns = first.columns + drawn.columns;
    samples.sweepDrawn(drawn);
    while (!drawn.wrapped) {
        ASSERT_LT(columns, 200);
        drawn = renderer.drawBlock();
        columns += drawn.columns;
        if (!drawn.wrapped)
            samples.sweepDrawn(drawn);
    }
    // Columns 0..99 of the rhythm sweep: 99 moves on, the hundredth column wraps.
    EXPECT_EQ(columns, 99);
    EXPECT_EQ(samples.count(), 40);
    samples.sweepDrawn(drawn);
    EXPECT_EQ(samples.count(), 0);
    EXPECT_EQ(samples.readIndex(), 0);
}

// A review over the live sweep takes the frames that waited for it, through the owner's callback.
TEST_F(TraceRendererTest, AReviewTellsTheOwnerTheWaitingFramesWereDrawn)
{
    fillAll(600);
    int told = 0;
    renderer.setReviewDrawn([&] { ++told; });
    renderer.drawReview(0, 100);
    EXPECT_EQ(told, 1);
    // Without a callback the review draws alike.
    QImage alone{picture.size(), QImage::Format_RGB32};
    alone.fill(Qt::white);
    TraceRenderer withoutCallback{alone, samples};
    withoutCallback.setLayout(designedLayout());
    withoutCallback.drawReview(0, 100);
    EXPECT_EQ(alone, picture);
}

TEST_F(TraceRendererTest, ReviewDrawsTheGivenColumnsFromColumn40)
{
    renderer.setLayout(designedLayout(1400));
    fillAll(1023 - 2 * 40); // a flat trace well inside row 1
    renderer.drawReview(0, TraceRenderer::kPrintReviewColumns);
    const QRgb trace = renderer.traceColour();
    const int y = renderer.layout().leadY(D1, 1023 - 80);
    int first = -1;
    int last = -1;
    for (int x = 0; x < 700; ++x) {
        if (picture.pixel(x, y) == trace) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    EXPECT_EQ(first, 40);
    EXPECT_EQ(last, 40 + 350 - 2); // the last segment stops short of its end point
    EXPECT_EQ(picture.pixel(700 + 100, y), trace);
}

TEST_F(TraceRendererTest, ReviewTimeLabelsFollowOddPositions)
{
    auto darkPixelsNear = [this](int x0) {
        int n = 0;
        for (int x = std::max(0, x0 - 4); x < x0 + 20; ++x)
            for (int y = 50; y < 64; ++y)
                n += qGray(picture.pixel(x, y)) < 80;
        return n;
    };
    fillAll(512);
    // From position 1 the label of second 1 comes at p = 241 (column 120 from 40).
    renderer.drawReview(1, 200);
    EXPECT_GT(darkPixelsNear(40 + 120 - 1 - 10), 0);
    EXPECT_EQ(darkPixelsNear(40 + 60 - 10), 0);
}

TEST_F(TraceRendererTest, StripShowsTheFirstEightSecondsOfTheRhythmLead)
{
    fillLead(D2, 512, 0, 1920);
    fillLead(D2, 0, 1920, 4000); // beyond eight seconds: never drawn
    fillLead(aVL, 1023);
    const int h = renderer.layout().plotHeight;
    renderer.drawLast8Seconds();
    const QRgb trace = renderer.traceColour();
    int atMid = 0;
    int atBottom = 0;
    for (int x = 40; x < 908; ++x) {
        atMid += picture.pixel(x, h - 94) == trace;
        atBottom += picture.pixel(x, h - 1) == trace;
    }
    EXPECT_GT(atMid, 800);
    EXPECT_EQ(atBottom, 0);

    renderer.setRhythmLead(aVL);
    renderer.drawLast8Seconds();
    int atTop = 0;
    for (int x = 40; x < 908; ++x)
        atTop += picture.pixel(x, h - 170) == trace;
    EXPECT_GT(atTop, 800);
    for (int x = 40; x < 908; ++x)
        ASSERT_NE(picture.pixel(x, h - 171), trace) << x; // never above the strip
}

// The window repaints only what a block of the live sweep reports: every pixel the block changed
// must lie in it, through the wraps of both sweeps, in windows of every width.
struct BlockAreaCase
{
    const char* name;
    int traceWidth;
    bool stripFirst; // the strip was drawn before the sweep (its last column on the right)
    int blocks;
};

class BlockArea : public ::testing::TestWithParam<BlockAreaCase>
{};

TEST_P(BlockArea, HoldsEveryPixelTheBlockChangedAndLittleElse)
{
    const BlockAreaCase& c = GetParam();
    QImage picture(c.traceWidth + 80, 830, QImage::Format_RGB32);
    LeadSamples samples;
    for (int k = 0; k < kLeadCount; ++k)
        for (int i = 0; i < LeadSamples::kSamplesPerLead; ++i)
            samples.lead()[k * LeadSamples::kSamplesPerLead + i] = 512 + (i * 37 + k * 101) % 900 - 450;
    TraceRenderer renderer(picture, samples);
    renderer.setLayout(designedLayout(c.traceWidth));
    renderer.drawStaticGrid(c.traceWidth + 80, 820);
    if (c.stripFirst)
        renderer.drawLast8Seconds();
    else
        renderer.sweep().resetColumns();
    samples.resetForAcquisition();
    const int columnsPerRun = TraceRenderer::kColumnsPerBlock + 2;

    for (int block = 0; block < c.blocks; ++block) {
        for (int i = 0; i < 20; ++i)
            samples.commitFrame();
        const QImage before = picture.copy();
        samples.sweepDrawn(renderer.drawBlock());
        const QRegion& area = renderer.lastBlockArea();
        for (int y = 0; y < picture.height(); ++y) {
            const QRgb* now = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            const QRgb* was = reinterpret_cast<const QRgb*>(before.constScanLine(y));
            const QRgb* end = now + picture.width();
            for (const QRgb* at = std::mismatch(now, end, was).first; at != end;
                 at = std::mismatch(at + 1, end, was + (at + 1 - now)).first) {
                const int x = int(at - now);
                ASSERT_TRUE(area.contains(QPoint(x, y)))
                    << "block " << block << ": pixel " << x << "," << y << " changed outside the area";
            }
        }
        // Whole-height bands: the block's columns in each half and in the strip (one more after a
        // wrap); wider only for the first line after the strip, which starts where the strip ended.
        if (!c.stripFirst || block > 0) {
            int columns = 0;
            for (const QRect& r : area)
                columns += r.width();
            EXPECT_LE(columns, 4 * columnsPerRun) << "block " << block;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TraceRenderer, BlockArea,
                         ::testing::Values(BlockAreaCase{"DesignedWidth", 908, false, 100},
                                           BlockAreaCase{"Narrow", 100, false, 25},
                                           // The twelve-lead sweep wraps more than once a block.
                                           BlockAreaCase{"NarrowerThanTwoBlocks", 16, false, 12},
                                           BlockAreaCase{"AfterTheStrip", 908, true, 3}),
                         [](const ::testing::TestParamInfo<BlockAreaCase>& info) {
                             return std::string(info.param.name);
                         });

// The renderer's primitives, recorded: what each drawing run puts where.
class TraceRendererPrimitivesTest : public ::testing::Test
{
protected:
    using Kind = RecordingCanvas::Kind;
    using Label = std::tuple<QString, int, int>;

    TraceRendererPrimitivesTest()
    {
        // Every lead and sample different, so that each segment shows which sample it drew.
        for (int k = 0; k < kLeadCount; ++k)
            for (int i = 0; i < LeadSamples::kSamplesPerLead; ++i)
                samples.lead()[k * LeadSamples::kSamplesPerLead + i] = 200 + (i * 7 + k * 50) % 600;
        renderer.setLayout(designedLayout());
    }

    std::vector<Label> labels() const
    {
        std::vector<Label> found;
        for (const auto& p : canvas.of(Kind::Text, 0xFF000000))
            found.emplace_back(p.text, p.x0, p.y0);
        return found;
    }
    // Every primitive of the last drawing came in one batch.
    void expectOneBatch() const
    {
        EXPECT_EQ(canvas.batches, 1);
        for (const auto& p : canvas.primitives)
            ASSERT_TRUE(p.inBatch);
    }

    RecordingCanvas canvas;
    LeadSamples samples;
    TraceRenderer renderer{canvas, samples};
};

TEST_F(TraceRendererPrimitivesTest, ReviewDrawsTwelveTracesAndTheirTimeLabels)
{
    const TraceLayout& l = renderer.layout();
    const int columns = TraceRenderer::kPrintReviewColumns;
    const int position = 1;
    renderer.drawReview(position, columns);
    expectOneBatch();

    const auto traces = canvas.of(Kind::Line, renderer.traceColour());
    ASSERT_EQ(traces.size(), std::size_t(kLeadCount * columns));
    for (int column = 0; column < columns; ++column) {
        for (int k = 0; k < kLeadCount; ++k) {
            const auto& segment = traces[std::size_t(column * kLeadCount + k)];
            const int x = TraceRenderer::kReviewMargin + column + (k < kLimbLeadCount ? 0 : l.halfWidth);
            ASSERT_EQ(segment.x1, x) << column << " " << k;
            ASSERT_EQ(segment.y1, l.leadY(k, samples.sample(k, position + 2 * column))) << column << " " << k;
            if (column > 0) {
                const auto& before = traces[std::size_t((column - 1) * kLeadCount + k)];
                ASSERT_EQ(segment.x0, x - 1);
                ASSERT_EQ(segment.y0, before.y1);
            }
        }
    }
    // From an odd position a second starts at p = 1, 241, 481: the label sits ten columns left of
    // the column before, in both halves.
    const int h = l.halfWidth;
    EXPECT_EQ(labels(), (std::vector<Label>{{"0s", 30, 50},
                                            {"0s", 30 + h, 50},
                                            {"1s", 149, 50},
                                            {"1s", 149 + h, 50},
                                            {"2s", 269, 50},
                                            {"2s", 269 + h, 50}}));
}

TEST_F(TraceRendererPrimitivesTest, StripDrawsEightSecondsAcrossItsWidth)
{
    const TraceLayout& l = renderer.layout();
    renderer.setRhythmLead(aVL);
    renderer.drawLast8Seconds();
    expectOneBatch();

    const auto traces = canvas.of(Kind::Line, renderer.traceColour());
    ASSERT_EQ(traces.size(), std::size_t(TraceRenderer::kStripSamples));
    EXPECT_EQ(traces.front().x0, 40);
    EXPECT_EQ(traces.front().x1, 40); // the first point starts the polyline at itself
    EXPECT_EQ(traces.back().x1, l.traceWidth - 1);
    for (std::size_t j = 0; j < traces.size(); ++j) {
        ASSERT_EQ(traces[j].y1, l.rhythmY(samples.sample(aVL, int(j)))) << j;
        if (j > 0) {
            ASSERT_EQ(traces[j].x0, traces[j - 1].x1) << j;
            ASSERT_EQ(traces[j].y0, traces[j - 1].y1) << j;
            ASSERT_GE(traces[j].x1 - traces[j].x0, 0) << j;
            ASSERT_LE(traces[j].x1 - traces[j].x0, 1) << j; // 1920 samples over 868 columns
        }
    }
    // "0s" .. "7s" above the trace, each at the column of the sample before its second.
    std::vector<Label> expected;
    for (int second = 0; second < 8; ++second)
        expected.emplace_back(QString::asprintf("%ds", second),
                              traces[std::size_t(std::max(0, second * 240 - 1))].x1, l.plotHeight - 150);
    EXPECT_EQ(labels(), expected);
}

} // namespace
} // namespace quorvex
