#include "acquisition/capturepipeline.h"
#include "capture/leadsamples.h"
#include "measurement/automaticmeasurement.h"
#include "measurement/measurementsession.h"
#include "measurement/measurementset.h"
#include "simulatedrun.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

// Eight seconds of the simulated device as the program records them, with the truth.
struct Recording
{
    CapturePipeline capture;
    std::vector<scoring::BeatPoints> truth;
};

void record(const QStringList& options, Recording& r, double seconds = 8.0)
{
    QByteArray truth;
    QString error;
    ASSERT_TRUE(scoring::simulate(options, seconds, r.capture, truth, error)) << error.toStdString();
    r.truth = scoring::truthBeats(truth, false);
}

const scoring::BeatPoints* truthNear(const Recording& r, int rPeak)
{
    for (const scoring::BeatPoints& b : r.truth) {
        if (std::abs(*b.at[scoring::RPeak] - rPeak) <= 2)
            return &b;
    }
    return nullptr;
}

// The marks of a rhythm with premature ventricular beats sit on a sinus beat followed by two sinus
// beats, on the traces, inside the eight seconds of the picture, with the baselines on the PR
// segment.
TEST(AutomaticMeasurement, TheMarksSitOnASinusBeatFollowedByTwoMore)
{
    Recording r;
    record({"--hr", "75", "--ectopic", "0.3", "--seed", "4"}, r);
    const LeadSamples& samples = r.capture.samples();
    const auto marks = AutomaticMeasurement(samples).place(100, Lead::V2);
    ASSERT_TRUE(marks.ok()) << int(marks.reason());
    const AutomaticMarks& m = marks.value();
    EXPECT_TRUE(m.hasP);
    // Click order: P onset, P end, QRS onset, S end, T onset, T end, three R, the two baselines.
    const auto x = [&](int step) { return m.intervals[std::size_t(step)].x(); };
    for (int step = 0; step + 1 < 6; ++step)
        EXPECT_LE(x(step), x(step + 1)) << step;
    EXPECT_LT(x(6), x(7));
    EXPECT_LT(x(7), x(8));
    EXPECT_LE(x(8), kEightSecondColumns - 1);
    EXPECT_GE(x(0), 5);
    for (int rr = 6; rr <= 8; ++rr) {
        const scoring::BeatPoints* beat = truthNear(r, x(rr));
        ASSERT_NE(beat, nullptr) << "an R mark on a sinus beat: " << x(rr);
        EXPECT_TRUE(beat->at[scoring::POn]) << "not a premature ventricular beat";
    }
    const scoring::BeatPoints* beat = truthNear(r, x(6));
    EXPECT_NEAR(x(0), *beat->at[scoring::POn], 2);
    EXPECT_NEAR(x(2), *beat->at[scoring::QrsOn], 2);
    EXPECT_NEAR(x(5), *beat->at[scoring::TEnd], 3);
    // The baselines share one sample of the PR segment and ride on their traces.
    EXPECT_EQ(x(9), x(10));
    EXPECT_EQ(m.st[0].x(), x(9));
    EXPECT_GT(x(9), x(1));
    EXPECT_LT(x(9), x(2));
    for (int step = 0; step < kIntervalStepCount - 1; ++step)
        EXPECT_EQ(m.intervals[std::size_t(step)].y(), kD1ImageBase - samples.sample(Lead::D1, x(step)))
            << step;
    EXPECT_EQ(m.intervals[10].y(), kAvfImageBase - samples.sample(Lead::aVF, x(10)));
    EXPECT_EQ(m.st[0].y(), kStImageBase - samples.sample(Lead::V2, m.st[0].x()));
    // The J point is the end of S.
    EXPECT_EQ(m.st[1], QPoint(x(3), kStImageBase - samples.sample(Lead::V2, x(3))));
}

// In atrial fibrillation there is no P wave to mark: both P marks sit at the QRS onset.
TEST(AutomaticMeasurement, WithoutAPWaveBothPMarksSitAtTheQrsOnset)
{
    Recording r;
    record({"--rhythm", "af", "--hr", "80"}, r);
    const auto marks = AutomaticMeasurement(r.capture.samples()).place(100, Lead::D2);
    ASSERT_TRUE(marks.ok());
    EXPECT_FALSE(marks.value().hasP);
    EXPECT_EQ(marks.value().intervals[0].x(), marks.value().intervals[2].x());
    EXPECT_EQ(marks.value().intervals[1].x(), marks.value().intervals[2].x());
}

// Too few beats in the picture, a flat recording and a recording with a gap each say why.
TEST(AutomaticMeasurement, WhatCannotBeMeasuredSaysWhy)
{
    Recording twoBeats;
    record({"--hr", "40"}, twoBeats, 3.0);
    auto marks = AutomaticMeasurement(twoBeats.capture.samples()).place(100, Lead::D2);
    ASSERT_FALSE(marks.ok());
    EXPECT_EQ(marks.reason(), DelineationFailure::TooFewBeats);

    LeadSamples flat;
    for (int k = 0; k < kLeadCount; ++k)
        for (int i = 0; i < 2000; ++i)
            flat.lead()[k * LeadSamples::kSamplesPerLead + i] = 512;
    for (int i = 0; i < 2000; ++i)
        flat.commitFrame();
    marks = AutomaticMeasurement(flat).place(100, Lead::D2);
    ASSERT_FALSE(marks.ok());
    EXPECT_EQ(marks.reason(), DelineationFailure::NoSignal);

    // Bytes lost between the device and the decoder: the recording joins two stretches.
    Recording gap;
    record({"--hr", "70"}, gap);
    const LeadSamples& samples = gap.capture.samples();
    std::vector<std::uint8_t> burst(6000, 0x55);
    gap.capture.receive(burst.data(), burst.size());
    gap.capture.drainAll();
    ASSERT_TRUE(samples.recordingHasGaps());
    marks = AutomaticMeasurement(samples).place(100, Lead::D2);
    ASSERT_FALSE(marks.ok());
    EXPECT_EQ(marks.reason(), DelineationFailure::RecordingGap);
    EXPECT_FALSE(delineationMessage(marks.status()).isEmpty());
}

// Placing the marks automatically is clicking them: the same points, results and texts as clicks at
// those image points, with the steps at their ends; nothing when the exam may not be edited.
TEST(AutomaticMeasurement, PlacingIsClickingAtThePoints)
{
    Recording r;
    record({"--hr", "70", "--emg"}, r);
    const LeadSamples& samples = r.capture.samples();
    const auto marks = AutomaticMeasurement(samples).place(100, Lead::D2);
    ASSERT_TRUE(marks.ok());

    MeasurementSet automatic;
    MeasurementSession session(automatic, samples);
    session.enter(Lead::D2);
    std::vector<MeasurementMark> drawn;
    QObject::connect(&session, &MeasurementSession::pictureRebuilt,
                     [&](const PictureBuild&, const std::vector<MeasurementMark>& m) { drawn = m; });
    ResultGroups written;
    QObject::connect(&session, &MeasurementSession::resultsChanged, [&](ResultGroups g) { written |= g; });
    session.setEditable(false);
    EXPECT_FALSE(session.placeAutomatically(marks.value()));
    EXPECT_EQ(automatic.points, PointTable{});
    session.setEditable(true);
    ASSERT_TRUE(session.placeAutomatically(marks.value()));
    EXPECT_EQ(session.intervalStep(), kIntervalStepCount);
    EXPECT_EQ(session.stStep(), 2);
    EXPECT_EQ(written, ResultGroup::Intervals | ResultGroup::Amplitudes | ResultGroup::StLevels);
    ASSERT_EQ(drawn.size(), std::size_t(kIntervalStepCount));
    EXPECT_EQ(drawn[6].label, QStringLiteral("RR1"));
    EXPECT_EQ(drawn[6].at, marks.value().intervals[6]);

    // The same clicks, the mouse at each point (free cursor, no scrolling).
    MeasurementSet clicked;
    MeasurementSession hand(clicked, samples);
    hand.enter(Lead::D2);
    const auto clickAt = [&](QPoint at) {
        const QPoint scroll(at.x() - 400, at.y() - 300);
        hand.mouseMove(QPoint(400, 300), scroll);
        hand.click();
    };
    for (const QPoint& at : marks.value().intervals)
        clickAt(at);
    hand.choose(MeasurementPage::StLevel, Lead::D2);
    for (const QPoint& at : marks.value().st)
        clickAt(at);
    EXPECT_EQ(clicked.points, automatic.points);
    EXPECT_EQ(clicked.intervals, automatic.intervals);
    EXPECT_EQ(clicked.amplitudes, automatic.amplitudes);
    EXPECT_EQ(clicked.st, automatic.st);
    for (const QString& t : automatic.intervals)
        EXPECT_FALSE(t.isEmpty());
}

} // namespace
} // namespace quorvex
