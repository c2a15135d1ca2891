#include "capture/leadsamples.h"
#include "display/measurementpicture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <array>

namespace quorvex {
namespace {

using enum Lead;

constexpr QRgb kGrid = qRgb(0, 200, 0);
constexpr QRgb kTrace = qRgb(0, 0, 100);
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kBlue = qRgb(0, 0, 255);

// The interval page's two traces and the ST page's one, as the measurement pages draw them.
constexpr std::array<MeasurementPicture::Trace, 2> kIntervalTraces = {{{D1, 724, 1000}, {aVF, 944, 800}}};

// The two pictures over a recording whose D1 is 100 and aVF 200, except a D1 of 1023 and an aVF of
// 0 (both beyond their limits) over samples 500..599.
class MeasurementPictureTest : public ::testing::Test
{
protected:
    MeasurementPictureTest()
    {
        for (int i = 0; i < LeadSamples::kSamplesPerLead; ++i) {
            const bool beyond = i >= 500 && i < 600;
            samples.lead()[leadIndex(D1) * LeadSamples::kSamplesPerLead + i] = beyond ? 1023 : 100;
            samples.lead()[leadIndex(aVF) * LeadSamples::kSamplesPerLead + i] = beyond ? 0 : 200;
            samples.lead()[leadIndex(V3) * LeadSamples::kSamplesPerLead + i] = 300;
        }
        marks.fill(Qt::black);
        cursor.fill(Qt::black);
        picture.setColours(kGrid, kTrace);
    }

    QRgb at(const QImage& image, int x, int y) const { return image.pixel(x, y) | 0xFF000000; }
    // Dark, greyish pixels of the (antialiased) black time labels in a rectangle.
    static int labelPixels(const QImage& image, const QRect& r)
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                n += qRed(p) < 128 && qGreen(p) < 128 && qBlue(p) < 90 ? 1 : 0;
            }
        }
        return n;
    }

    LeadSamples samples;
    QImage marks{3000, 1000, QImage::Format_RGB32};
    QImage cursor{3000, 1000, QImage::Format_RGB32};
    MeasurementPicture picture{marks, cursor, samples};
};

TEST_F(MeasurementPictureTest, GridHasAMillimetreLineEveryTwentyFiveTwoHundredFortiethsAndDoubleMajors)
{
    picture.build({}, 1920, false);
    const struct
    {
        int x;
        int y;
        QRgb colour;
    } pixels[] = {
        {0, 5, kGrid},     {1, 5, kGrid},      {2, 5, kWhite},  // column 0 starts millimetre 0, a major one
        {9, 5, kWhite},    {10, 5, kGrid},     {11, 5, kWhite}, // 10 * 25 / 240 = 1
        {48, 5, kGrid},    {49, 5, kGrid},     {50, 5, kWhite}, // millimetre 5
        {2999, 5, kWhite}, {2997, 5, kWhite},                   // 2999 * 25 / 240 = 312, as is 2996
        {2996, 5, kGrid},                                       // 2996 starts millimetre 312
        {3, 10, kGrid},    {3, 11, kWhite},    {3, 50, kGrid},   {3, 51, kGrid},
        {3, 52, kWhite},   {2999, 990, kGrid}, {3, 999, kWhite},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(at(marks, p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(MeasurementPictureTest, TracesSitAtTheirOffsetsWithinTheirLimitsOverTheColumnsAsked)
{
    const struct
    {
        const char* name;
        int columns;
        int drawnUpTo; // the last column with trace pixels
    } builds[] = {{"EightSeconds", 1920, 1919}, {"Full", 3000, 2999}};
    for (const auto& b : builds) {
        picture.build(kIntervalTraces, b.columns, false);
        EXPECT_EQ(at(marks, 300, 724 - 100), kTrace) << b.name;
        EXPECT_EQ(at(marks, 300, 944 - 200), kTrace) << b.name;
        // 724 - 1023 is limited to 0; 944 - 0 to 800.
        EXPECT_EQ(at(marks, 550, 0), kTrace) << b.name;
        EXPECT_EQ(at(marks, 550, 800), kTrace) << b.name;
        EXPECT_EQ(at(marks, b.drawnUpTo - 1, 624), kTrace) << b.name;
        if (b.columns < 3000) {
            EXPECT_NE(at(marks, b.drawnUpTo + 2, 624), kTrace) << b.name;
        }
    }
    const std::array<MeasurementPicture::Trace, 1> st = {{{V3, 824, 1000}}};
    picture.build(st, 1920, false);
    EXPECT_EQ(at(marks, 300, 824 - 300), kTrace);
    EXPECT_NE(at(marks, 300, 624), kTrace);
}

TEST_F(MeasurementPictureTest, TimeLabelsStandEverySecondAtRowOneHundredWhenAsked)
{
    picture.build({}, 1920, true);
    EXPECT_GT(labelPixels(marks, QRect(0, 100, 20, 14)), 0);     // "0s"
    EXPECT_GT(labelPixels(marks, QRect(1680, 100, 20, 14)), 0);  // "7s"
    EXPECT_EQ(labelPixels(marks, QRect(1900, 80, 1100, 50)), 0); // nothing beyond eight seconds
    picture.build({}, 3000, true);
    EXPECT_GT(labelPixels(marks, QRect(2880, 100, 30, 14)), 0); // "12s"
    picture.build({}, 3000, false);
    EXPECT_EQ(labelPixels(marks, QRect(0, 80, 3000, 50)), 0);
}

TEST_F(MeasurementPictureTest, AMarkReachesTheCursorImageOnlyWhenItIsBroughtUpToDate)
{
    picture.build(kIntervalTraces, 1920, false);
    EXPECT_EQ(picture.syncCursor(), QRegion(0, 0, 3000, 1000));
    EXPECT_EQ(cursor, marks);

    picture.drawMark(QLine(100, 150, 100, 250), QPoint(97, 250), QStringLiteral("P"));
    for (int y = 150; y < 250; ++y)
        ASSERT_EQ(at(marks, 100, y), kRed) << y;
    EXPECT_NE(at(marks, 100, 250), kRed); // the line ends before its end point
    EXPECT_NE(at(cursor, 100, 200), kRed);

    const QRegion changed = picture.syncCursor();
    EXPECT_TRUE(changed.contains(QRect(100, 150, 1, 100)));
    EXPECT_TRUE(changed.boundingRect().width() < 100);
    EXPECT_EQ(cursor, marks);
}

TEST_F(MeasurementPictureTest, TheCrosshairMovesOnTheCursorImageAndLeavesTheMarksImageAlone)
{
    picture.build(kIntervalTraces, 1920, false);
    picture.syncCursor();
    const QImage before = marks.copy();
    const QRect view(200, 100, 800, 600);

    picture.drawCrosshair(QPoint(300, 400), view);
    EXPECT_EQ(at(cursor, 300, 100), kBlue);
    EXPECT_EQ(at(cursor, 300, 699), kBlue);
    EXPECT_NE(at(cursor, 300, 700), kBlue);
    EXPECT_EQ(at(cursor, 200, 400), kBlue);
    EXPECT_EQ(at(cursor, 999, 400), kBlue);
    EXPECT_NE(at(cursor, 1000, 400), kBlue);
    EXPECT_EQ(marks, before);

    // The next move wipes the old lines and touches nothing but the four lines.
    const QRegion changed = picture.drawCrosshair(QPoint(310, 420), view);
    EXPECT_EQ(at(cursor, 300, 200), at(marks, 300, 200));
    EXPECT_EQ(at(cursor, 500, 400), at(marks, 500, 400));
    EXPECT_EQ(at(cursor, 310, 200), kBlue);
    qint64 area = 0;
    for (const QRect& r : changed)
        area += qint64(r.width()) * r.height();
    EXPECT_LE(area, 2 * (600 + 800));
    EXPECT_EQ(marks, before);

    picture.syncCursor();
    EXPECT_EQ(cursor, marks);
}

} // namespace
} // namespace quorvex
