#include "acquisition/capturepipeline.h"
#include "frames.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quorvex {
namespace {

// A stream of `frames` colon frames whose samples differ by lead and by frame.
std::vector<std::uint8_t> stream(int frames)
{
    std::vector<std::uint8_t> out;
    for (int n = 0; n < frames; ++n) {
        testing::FrameSpec f;
        for (int k = 0; k < kLeadCount; ++k)
            f.samples[k] = (n * 7 + k * 61) % 1024;
        testing::appendFrame(out, f, FrameVariant::Colon);
    }
    return out;
}

void record(CapturePipeline& capture, const std::vector<std::uint8_t>& bytes)
{
    capture.beginRecording();
    capture.feed(bytes.data(), bytes.size());
    capture.finishRecording();
}

// A recording as the exam file and the database store it comes back as the same samples, and a
// stored recording handed back is what was stored (a short one, and one that filled the history).
TEST(CapturePipeline, AStoredRecordingLoadsBackIntoTheSameSamples)
{
    for (const int frames : {300, 3000}) {
        CapturePipeline made;
        record(made, stream(frames));
        const domain::Recording stored = made.recording();
        ASSERT_EQ(stored.bytes.size(), made.samples().recordingSize());

        CapturePipeline loaded;
        record(loaded, stream(50)); // another exam was open before
        loaded.clearSamples();
        loaded.loadRecording(stored);
        ASSERT_EQ(loaded.samples().count(), made.samples().count()) << frames;
        for (int k = 0; k < kLeadCount; ++k)
            for (int i = 0; i < made.samples().count(); ++i)
                ASSERT_EQ(loaded.samples().sample(k, i), made.samples().sample(k, i)) << k << ' ' << i;
        // At most 39999 bytes are decoded; the rest of the loaded bytes stay in the history.
        EXPECT_EQ(loaded.recording().bytes.left(qMin<qsizetype>(stored.bytes.size(), 39999)),
                  stored.bytes.left(39999));
    }
}

// An exam without a usable recording: the history as after a reset, the first 9000 samples of
// every lead cleared; what the decoder made of the one byte before the write position is nothing.
TEST(CapturePipeline, AnExamWithoutARecordingClearsTheHistoryAndTheFirstSamples)
{
    CapturePipeline capture;
    record(capture, stream(9500));
    capture.loadRecording(std::nullopt);
    EXPECT_EQ(capture.samples().historyWrite(), 1);
    EXPECT_FALSE(capture.samples().historyWrapped());
    EXPECT_EQ(capture.samples().count(), 0);
    for (int k = 0; k < kLeadCount; ++k) {
        EXPECT_EQ(capture.samples().sample(k, 0), 0);
        EXPECT_EQ(capture.samples().sample(k, 8999), 0);
    }
    EXPECT_EQ(capture.samples().integrity().framesReceived, 0);
    EXPECT_FALSE(capture.samples().recordingHasGaps());
}

// The live sweep's position changes only through the pipeline: a drawn block moves it on and takes
// the waiting frames, a wrap starts the lead arrays afresh, a review takes the waiting frames.
TEST(CapturePipeline, TheSweepMovesOnlyAsTheOwnerIsTold)
{
    CapturePipeline capture;
    capture.beginRecording();
    const std::vector<std::uint8_t> bytes = stream(40);
    capture.feed(bytes.data(), bytes.size());
    const int frames = capture.samples().count();
    ASSERT_GT(frames, 30);
    EXPECT_EQ(capture.samples().framesSinceDraw(), std::uint32_t(frames));

    capture.sweepDrawn({10, false});
    EXPECT_EQ(capture.samples().framesSinceDraw(), 0u);
    EXPECT_EQ(capture.samples().readIndex(), 20);
    EXPECT_EQ(capture.samples().count(), frames);

    capture.feed(bytes.data(), 20 * 20);
    EXPECT_GT(capture.samples().framesSinceDraw(), 0u);
    capture.framesDrawn();
    EXPECT_EQ(capture.samples().framesSinceDraw(), 0u);
    EXPECT_EQ(capture.samples().readIndex(), 20);

    capture.sweepDrawn({3, true});
    EXPECT_EQ(capture.samples().readIndex(), 0);
    EXPECT_EQ(capture.samples().count(), 0);
}

} // namespace
} // namespace quorvex
