#include "capture/leadsamples.h"
#include "display/review.h"
#include "display/tracerenderer.h"

#include <QImage>

#include <gtest/gtest.h>

namespace quorvex {
namespace {

constexpr QRgb kUntouched = 0xFFFF00FF;

// The review of a recording of `frames` frames on the designed layout (half width 454), drawn on a
// picture that starts in a colour nothing draws with.
class ReviewTest : public ::testing::Test
{
protected:
    ReviewTest()
    {
        picture.fill(kUntouched);
        renderer.setLayout(TraceLayout::compute(820, 908, 530));
    }

    void record(int frames)
    {
        for (int i = 0; i < frames; ++i)
            samples.commitFrame();
    }
    // Something was drawn in the twelve-lead area, or in the strip.
    bool reviewDrawn() const { return picture.pixel(100, 100) != kUntouched; }
    bool stripDrawn() const { return picture.pixel(100, renderer.layout().plotHeight - 10) != kUntouched; }

    QImage picture{1500, 1000, QImage::Format_RGB32};
    LeadSamples samples;
    TraceRenderer renderer{picture, samples};
    Review review{renderer, samples};
};

TEST(ReviewRules, ExtentAndColumns)
{
    EXPECT_EQ(Review::extent(2000, 454), 2000 - 908);
    EXPECT_EQ(Review::extent(908, 454), 0);
    EXPECT_EQ(Review::columns(454, false), 414);
    EXPECT_EQ(Review::columns(454, true), 350); // the print panel shows
}

TEST_F(ReviewTest, ARecordingLongerThanTwoHalfWidthsIsShownFromItsEnd)
{
    record(2000);
    const ReviewBar bar = review.showRecording(false);
    EXPECT_EQ(bar, (ReviewBar{true, 1092, 1092}));
    EXPECT_TRUE(reviewDrawn());
    EXPECT_TRUE(stripDrawn());
}

TEST_F(ReviewTest, AShortRecordingHidesTheBarAndDrawsOnlyTheStrip)
{
    record(908);
    EXPECT_EQ(review.showRecording(false), ReviewBar{});
    EXPECT_FALSE(reviewDrawn());
    EXPECT_TRUE(stripDrawn());
}

TEST_F(ReviewTest, ResumingKeepsThePositionWithinTheExtentAndLeavesTheStrip)
{
    record(1000);
    EXPECT_EQ(review.resume(50, false), (ReviewBar{true, 92, 50}));
    EXPECT_EQ(review.resume(500, false), (ReviewBar{true, 92, 92}));
    EXPECT_TRUE(reviewDrawn());
    EXPECT_FALSE(stripDrawn());
}

TEST_F(ReviewTest, NothingIsDrawnOrScrolledWhileMeasuring)
{
    record(2000);
    review.setMeasuring(true);
    review.drawFrom(0, false);
    EXPECT_FALSE(reviewDrawn());
    EXPECT_EQ(review.showRecording(false).position, 1092);
    EXPECT_FALSE(reviewDrawn());
}

} // namespace
} // namespace quorvex
