/*
 * Tests LeadSamples, which holds the per-lead sample arrays, a receive ring that incoming blocks
 * are appended to, and a history ring. Draining copies each byte into the history before handing
 * it to a ByteSink decoder. RecordingSink stands in for the decoder, so tests see the exact order
 * and count of decoded bytes and how often the decoder was reset. The parameterised suites fix
 * three things: how overflowing the receive ring is counted, when lost or interrupted stretches
 * make the recording gapped, and which bytes a stored recording and a rebuild from history cover.
 * Most tests reset the receive ring and acquisition first, so the indices start at known
 * positions.
 */
#include "capture/bytesink.h"
#include "capture/leadsamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace quorvex {
namespace {

using enum Lead;

// Records what the store passes on, in order.
class RecordingSink : public ByteSink
{
public:
    void decodeByte(std::uint8_t b) override { bytes.push_back(b); }
    // Resets are only counted and the byte list is left intact, so a test can check that a rebuild
    // resets the decoder exactly once.
    void resetDecoder() override { ++resets; }
    std::vector<std::uint8_t> bytes;
    int resets = 0;
};

class LeadSamplesTest : public ::testing::Test
{
protected:
    // Every byte drained or rebuilt by the fixture's store reaches sink from the start of each
    // test.
    LeadSamplesTest() { samples.setDecoder(&sink); }

    // Appends n bytes counting up from first as one block, wrapped to 0..255 by the cast; for
    // example, receive(3, 254) gives 254, 255, 0.
    void receive(int n, int first = 0)
    {
        std::vector<std::uint8_t> block(n);
        for (int i = 0; i < n; ++i)
            block[i] = std::uint8_t(first + i);
        samples.appendReceived(block.data(), block.size());
    }

    LeadSamples samples;
    RecordingSink sink;
};

TEST_F(LeadSamplesTest, LeadArraysAreFlatAndLeadMajor)
{
    // Index 3 * kSamplesPerLead + 17 reads back as sample(aVR, 17). Lead k's samples form one
    // contiguous run starting at k * kSamplesPerLead, and aVR is the fourth run.
    samples.lead()[3 * LeadSamples::kSamplesPerLead + 17] = 777;
    EXPECT_EQ(samples.sample(aVR, 17), 777);
    // Indices just outside 0..kSamplesPerLead-1 give 0 instead of reaching into a neighbouring
    // lead.
    EXPECT_EQ(samples.sampleOrZero(aVR, -1), 0);
    EXPECT_EQ(samples.sampleOrZero(aVR, LeadSamples::kSamplesPerLead), 0);
}

TEST_F(LeadSamplesTest, DrainPassesBytesInOrderThroughHistoryAndDecoder)
{
    // Both resets come first, so the ring indices and the history write position start where the
    // checks below expect them.
    samples.resetReceiveRing();
    samples.resetForAcquisition();
    receive(300);
    samples.drainAll();
    ASSERT_EQ(sink.bytes.size(), 300u);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(sink.bytes[i], std::uint8_t(i));
    // History starts at 1 after a reset of acquisition.
    EXPECT_EQ(samples.historyWrite(), 301);
    // The first byte lands at position 1, so byte 299 ends at position 300 and position 0 is the
    // oldest slot.
    EXPECT_EQ(samples.history()[1], 0);
    EXPECT_EQ(samples.history()[300], std::uint8_t(299));
    EXPECT_EQ(samples.historyOldest(), 0);
    EXPECT_FALSE(samples.historyWrapped());
}

TEST_F(LeadSamplesTest, ReceiveRingWrapsAndKeepsOrder)
{
    samples.resetReceiveRing();
    // Seven rounds of 1500 make 10500 bytes, more than twice the ring of 5000. Each round is
    // drained before the next, so the indices cross the ring's end repeatedly without loss.
    // Comparing with uint8_t(i) checks the stream modulo 256.
    for (int round = 0; round < 7; ++round) {
        receive(1500, round * 1500);
        samples.drainAll();
    }
    ASSERT_EQ(sink.bytes.size(), 7u * 1500u);
    for (std::size_t i = 0; i < sink.bytes.size(); ++i)
        ASSERT_EQ(sink.bytes[i], std::uint8_t(i));
}

TEST_F(LeadSamplesTest, ReaderFallingMoreThan5000BehindLosesData)
{
    samples.resetReceiveRing();
    receive(5200);
    // 5200 bytes into the ring of 5000 wrap the write index to 200, past a reader still at 0.
    EXPECT_EQ(samples.rxWrite(), 200);
    samples.drainAll(); // only what lies between the indices is seen
    EXPECT_EQ(sink.bytes.size(), 200u);
}

// Lost and left follow from the total of waiting plus arriving. The reader finds that total modulo
// the ring of 5000, and each whole ring passed over counts as lost. For example, 3000 + 2200 =
// 5200 leaves 200 and loses 5000.
struct OverflowCase
{
    const char* name;
    int waiting;  // received and not yet read
    int arriving; // received in one block
    int lost;
    int left; // what the reader then finds
};

void PrintTo(const OverflowCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReceiveRingOverflow : public ::testing::TestWithParam<OverflowCase>
{};

TEST_P(ReceiveRingOverflow, BytesOverwrittenBeforeTheyAreReadAreCounted)
{
    const OverflowCase& c = GetParam();
    LeadSamples samples;
    RecordingSink sink;
    samples.setDecoder(&sink);
    samples.resetReceiveRing();
    // Read indices away from 0, so the ring's wrap lies anywhere.
    const std::vector<std::uint8_t> lead(1234);
    samples.appendReceived(lead.data(), lead.size());
    samples.drainAll();
    // Only bytes read after the case's own blocks are checked.
    sink.bytes.clear();

    // The filler is 1 for waiting and 2 for arriving, so the first byte read shows which block the
    // reader resumed in.
    std::vector<std::uint8_t> waiting(std::size_t(c.waiting), 1);
    std::vector<std::uint8_t> arriving(std::size_t(c.arriving), 2);
    samples.appendReceived(waiting.data(), waiting.size());
    samples.appendReceived(arriving.data(), arriving.size());
    EXPECT_EQ(samples.integrity().bytesLost, c.lost);
    samples.drainAll();
    EXPECT_EQ(sink.bytes.size(), std::size_t(c.left));
    // The reader goes on from the newest bytes.
    if (c.lost > 0 && c.left > 0) {
        EXPECT_EQ(sink.bytes.front(), 2);
    }
}

// ExactlyFull shows that 5000 unread bytes read back as none: write meets read again, so every
// waiting and arriving byte counts as lost. One byte fewer loses nothing.
INSTANTIATE_TEST_SUITE_P(LeadSamples, ReceiveRingOverflow,
                         ::testing::Values(OverflowCase{"OneByteToSpare", 1000, 3999, 0, 4999},
                                           OverflowCase{"ExactlyFull", 1000, 4000, 5000, 0},
                                           OverflowCase{"OneBlockOfAWholeRing", 0, 5000, 5000, 0},
                                           OverflowCase{"OverBy200", 3000, 2200, 5000, 200},
                                           OverflowCase{"TwoRingsInOneBlock", 100, 10000, 10000, 100},
                                           OverflowCase{"NothingArrives", 4999, 0, 0, 4999}),
                         [](const auto& info) { return std::string(info.param.name); });

// What happens to the stream, in order: blocks received and read at once, blocks received and not
// yet read, reads, resets of the history, interruptions.
enum class Event
{
    // Blocks of 4000 stay below the ring of 5000 and are drained at once, so streaming never loses
    // bytes however long it runs.
    Stream,  // n bytes received and read in blocks of 4000
    // Left undrained, 5200 bytes overflow the ring by one whole ring: 5000 are lost and 200 are
    // read.
    Receive, // n bytes received, not read
    Drain,
    ResetForAcquisition,
    Interrupted,
};

// gaps is what recordingHasGaps must report after the events, and lost is the expected bytesLost.
struct GapCase
{
    const char* name;
    std::vector<std::pair<Event, int>> events;
    bool gaps;
    int lost;
};

void PrintTo(const GapCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecordingGaps : public ::testing::TestWithParam<GapCase>
{};

TEST_P(RecordingGaps, AGapCountsOnlyWhenTheHistoryHoldsBytesOnBothSides)
{
    const GapCase& c = GetParam();
    LeadSamples samples;
    RecordingSink sink;
    samples.setDecoder(&sink);
    samples.resetReceiveRing();
    samples.resetForAcquisition();
    // All three resets come first, so no gap or loss from an earlier state reaches the case.
    samples.resetIntegrity();
    std::vector<std::uint8_t> block;
    for (const auto& [event, n] : c.events) {
        switch (event) {
        case Event::Stream:
            // For example, 50000 bytes go in as twelve blocks of 4000 and one of 2000.
            for (int left = n; left > 0; left -= 4000) {
                block.assign(std::size_t(std::min(left, 4000)), 0);
                samples.appendReceived(block.data(), block.size());
                samples.drainAll();
            }
            break;
        case Event::Receive:
            block.assign(std::size_t(n), 0);
            samples.appendReceived(block.data(), block.size());
            break;
        case Event::Drain:
            samples.drainAll();
            break;
        case Event::ResetForAcquisition:
            samples.resetForAcquisition();
            break;
        case Event::Interrupted:
            samples.markGap();
            break;
        }
    }
    EXPECT_EQ(samples.recordingHasGaps(), c.gaps);
    EXPECT_EQ(samples.integrity().bytesLost, c.lost);
    // A rebuild leaves both as they were.
    samples.rebuildFromHistory();
    EXPECT_EQ(samples.recordingHasGaps(), c.gaps);
    EXPECT_EQ(samples.integrity().bytesLost, c.lost);
}

using enum Event;
// A lost stretch with nothing kept before it, nothing after it, or cut off by a reset of the
// history reports no gap, though bytesLost still shows 5000. A marked interruption likewise counts
// only with bytes on both sides, and it loses nothing.
INSTANTIATE_TEST_SUITE_P(
    LeadSamples, RecordingGaps,
    ::testing::Values(
        GapCase{"Whole", {{Stream, 50000}}, false, 0},
        GapCase{"OverflowInsideTheHistory",
                {{Stream, 1000}, {Receive, 5200}, {Drain, 0}, {Stream, 1000}},
                true,
                5000},
        // After a wrap the rebuild decodes the last 39999 bytes: 200 + 39798 after the gap and
        // one before it, or 200 + 39799 and none.
        GapCase{"OneByteBeforeTheGapInTheLast39999",
                {{Stream, 1000}, {Receive, 5200}, {Drain, 0}, {Stream, 39798}},
                true,
                5000},
        GapCase{"GapJustBeforeTheLast39999",
                {{Stream, 1000}, {Receive, 5200}, {Drain, 0}, {Stream, 39799}},
                false,
                5000},
        GapCase{"OverflowBeforeAResetOfTheHistory",
                {{Stream, 1000}, {Receive, 5200}, {Drain, 0}, {ResetForAcquisition, 0}, {Stream, 1000}},
                false,
                5000},
        // The recording ends where the bytes were lost: nothing is joined.
        GapCase{"OverflowWithNothingAfter", {{Stream, 1000}, {Receive, 5000}, {Drain, 0}}, false, 5000},
        GapCase{"OverflowBeforeTheFirstByte", {{Receive, 5200}, {Drain, 0}, {Stream, 1000}}, false, 5000},
        GapCase{"StreamInterrupted", {{Stream, 1000}, {Interrupted, 0}, {Stream, 1000}}, true, 0},
        GapCase{"InterruptedAtTheEnd", {{Stream, 1000}, {Interrupted, 0}}, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LeadSamplesTest, AStoredRecordingOrANewExamCarriesNoFigures)
{
    samples.resetReceiveRing();
    samples.resetForAcquisition();
    receive(1000);
    samples.drainAll();
    receive(5200);
    samples.drainAll();
    // Frames are committed and dropped before the load, so the zero frame counts checked
    // afterwards come from loadRecording rather than from a fresh object.
    samples.commitFrame();
    samples.dropFrame();
    ASSERT_TRUE(samples.recordingHasGaps());

    const std::vector<std::uint8_t> stored(3000, 7);
    // Loading a stored recording clears the gap flag as well as the loss and frame counters.
    samples.loadRecording(stored.data(), int(stored.size()));
    EXPECT_FALSE(samples.recordingHasGaps());
    EXPECT_EQ(samples.integrity().bytesLost, 0);
    EXPECT_EQ(samples.integrity().framesReceived, 0);

    samples.resetForAcquisition();
    receive(100);
    samples.drainAll();
    receive(5200);
    samples.drainAll();
    samples.dropFrame();
    ASSERT_TRUE(samples.recordingHasGaps());
    // A new exam clears the gap flag, the loss count and the dropped frames too.
    samples.resetForNewExam();
    EXPECT_FALSE(samples.recordingHasGaps());
    EXPECT_EQ(samples.integrity().bytesLost, 0);
    EXPECT_EQ(samples.integrity().framesDropped, 0);
}

TEST_F(LeadSamplesTest, HistoryKeepsTheLast40000BytesAfterAWrap)
{
    samples.resetForAcquisition();
    // Writing starts at 1, so kHistorySize + 1234 bytes put the write position at 1235 and the
    // oldest byte at 1236, one past it.
    const int total = LeadSamples::kHistorySize + 1234;
    for (int i = 0; i < total; ++i)
        samples.storeHistory(std::uint8_t(i % 251));
    EXPECT_TRUE(samples.historyWrapped());
    EXPECT_EQ(samples.historyWrite(), (1 + total) % LeadSamples::kHistorySize);
    EXPECT_EQ(samples.historyOldest(), samples.historyWrite() + 1);

    // Cleared so that only the rebuild's bytes are counted.
    sink.bytes.clear();
    samples.rebuildFromHistory();
    // From one past the write position round to the write position: the byte at the write
    // position itself is not decoded again.
    ASSERT_EQ(sink.bytes.size(), std::size_t(LeadSamples::kHistorySize - 1));
    EXPECT_EQ(sink.bytes.back(), std::uint8_t((total - 1) % 251));
    // Rebuild starts the frame count from zero, and RecordingSink makes no frames, so the count
    // stays at zero.
    EXPECT_EQ(samples.count(), 0);
}

TEST_F(LeadSamplesTest, OldestWrapsToZeroAtTheEndOfTheRing)
{
    samples.resetForAcquisition();
    // From write position 1, storing 2 * kHistorySize - 2 bytes ends at kHistorySize - 1. One past
    // that is kHistorySize, which wraps to 0.
    for (int i = 0; i < LeadSamples::kHistorySize * 2 - 2; ++i)
        samples.storeHistory(0);
    EXPECT_EQ(samples.historyWrite(), LeadSamples::kHistorySize - 1);
    EXPECT_EQ(samples.historyOldest(), 0);
}

TEST_F(LeadSamplesTest, RebuildOfAnEmptyHistoryGivesNoFrames)
{
    samples.resetForAcquisition();
    // Fifty-five committed frames show that the rebuild drops the frame count even with almost
    // nothing to decode.
    for (int i = 0; i < 55; ++i)
        samples.commitFrame();
    const int resetsBefore = sink.resets;
    samples.rebuildFromHistory();
    EXPECT_EQ(samples.count(), 0);
    EXPECT_EQ(sink.bytes.size(), 1u); // position 0 up to the write position 1
    EXPECT_EQ(sink.resets, resetsBefore + 1);
}

TEST_F(LeadSamplesTest, ResetsClearCountersAndNewExamClearsSamples)
{
    for (int k = 0; k < kLeadCount; ++k) {
        samples.lead()[k * LeadSamples::kSamplesPerLead + 8999] = 5;
        samples.lead()[k * LeadSamples::kSamplesPerLead + 9000] = 6;
    }
    for (int i = 0; i < 10; ++i)
        samples.commitFrame();
    // Each advance moves the read index by 2, so four advances reach 8.
    for (int i = 0; i < 4; ++i)
        samples.advanceReadIndex();
    // kHistorySize + 98 bytes stored from position 1 wrap and leave the write position at 99.
    for (int i = 0; i < LeadSamples::kHistorySize + 98; ++i)
        samples.storeHistory(0);
    ASSERT_TRUE(samples.historyWrapped());
    ASSERT_EQ(samples.historyWrite(), 99);
    ASSERT_EQ(samples.readIndex(), 8);

    // Resetting acquisition zeroes the frame count, draw counter, read index and history
    // positions, but leaves the lead arrays as they were.
    samples.resetForAcquisition();
    EXPECT_EQ(samples.count(), 0);
    EXPECT_EQ(samples.framesSinceDraw(), 0u);
    EXPECT_EQ(samples.readIndex(), 0);
    EXPECT_EQ(samples.historyWrite(), 1);
    EXPECT_EQ(samples.historyOldest(), 0);
    EXPECT_FALSE(samples.historyWrapped());
    EXPECT_EQ(samples.sample(V6, 8999), 5); // acquisition keeps old samples

    samples.resetForNewExam();
    for (int k = 0; k < kLeadCount; ++k) {
        EXPECT_EQ(samples.sample(k, 8999), 0);
        EXPECT_EQ(samples.sample(k, 9000), 6); // only samples 0..8999 are cleared
    }
}

// The recording as stored and loaded again: what the exam file and the database picture carry.
struct RecordingCase
{
    const char* name;
    int received;     // bytes stored after a reset for acquisition (write position 1)
    int expectedSize; // oldest byte up to and including the write position
};

class RecordingBytes : public ::testing::TestWithParam<RecordingCase>
{};

TEST_P(RecordingBytes, RunFromTheOldestByteToTheWritePosition)
{
    const RecordingCase& c = GetParam();
    LeadSamples samples;
    samples.resetForAcquisition();
    for (int i = 0; i < c.received; ++i)
        samples.storeHistory(std::uint8_t(i % 253));
    // Before a wrap the recording runs from position 0 through write position 1 + received, so it
    // holds received + 2 bytes; for example, 500 received give 502. Once wrapped, it is the whole
    // history.
    ASSERT_EQ(samples.recordingSize(), c.expectedSize);
    std::vector<std::uint8_t> bytes(std::size_t(c.expectedSize));
    samples.copyRecording(bytes.data());
    for (int i = 0; i < c.expectedSize; ++i) {
        // Byte i of the copy comes from i past the oldest position, modulo the history size, so a
        // wrapped recording continues from the ring's end round to its start.
        const int position = (samples.historyOldest() + i) % LeadSamples::kHistorySize;
        ASSERT_EQ(bytes[std::size_t(i)], samples.history()[position]) << i;
    }
    // The last byte is the one at the write position, not yet received.
    if (c.received > 0 && c.received < LeadSamples::kHistorySize) {
        // The byte at expectedSize - 2 is therefore the last one stored; with 500 received it is
        // byte 499 of the stream.
        EXPECT_EQ(bytes[std::size_t(c.expectedSize - 2)], std::uint8_t((c.received - 1) % 253));
    }

    // A part of it: its first bytes.
    std::vector<std::uint8_t> head(std::size_t(c.expectedSize), 0xEE);
    // 0xEE marks bytes the partial copy must not touch: with a count of expectedSize - 1, only the
    // last byte keeps it.
    samples.copyRecording(head.data(), c.expectedSize - 1);
    EXPECT_TRUE(std::equal(head.begin(), head.end() - 1, bytes.begin()));
    EXPECT_EQ(head.back(), 0xEE);

    // Loaded again: every byte from position 0, a rebuild decodes at most 39999 of them.
    LeadSamples loaded;
    RecordingSink sink;
    loaded.setDecoder(&sink);
    loaded.loadRecording(bytes.data(), c.expectedSize);
    // The loaded write position is the byte count capped at kReplayLimit, so a whole-history
    // recording leaves it at kReplayLimit. The rebuild then decodes from position 0 up to that
    // write position.
    EXPECT_EQ(loaded.historyWrite(), std::min(c.expectedSize, LeadSamples::kReplayLimit));
    EXPECT_EQ(loaded.historyOldest(), 0);
    EXPECT_FALSE(loaded.historyWrapped());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), loaded.history()));
    loaded.rebuildFromHistory();
    EXPECT_EQ(int(sink.bytes.size()), std::min(c.expectedSize, LeadSamples::kReplayLimit));
}

// NothingReceived still yields two bytes: position 0 and the write position 1.
INSTANTIATE_TEST_SUITE_P(
    LeadSamples, RecordingBytes,
    ::testing::Values(RecordingCase{"NothingReceived", 0, 2}, RecordingCase{"FiveHundredBytes", 500, 502},
                      RecordingCase{"JustBeforeTheWrap", LeadSamples::kHistorySize - 2,
                                    LeadSamples::kHistorySize},
                      RecordingCase{"Wrapped", LeadSamples::kHistorySize + 1234, LeadSamples::kHistorySize}),
    [](const ::testing::TestParamInfo<RecordingCase>& info) { return std::string(info.param.name); });

TEST_F(LeadSamplesTest, AnExamWithoutRecordingClearsTheHistoryAndTheFirstSamples)
{
    for (int k = 0; k < kLeadCount; ++k) {
        samples.lead()[k * LeadSamples::kSamplesPerLead + 8999] = 5;
        samples.lead()[k * LeadSamples::kSamplesPerLead + 9000] = 6;
    }
    const std::vector<std::uint8_t> stored(300, 0x3A);
    samples.loadRecording(stored.data(), int(stored.size()));
    // clearRecording puts the history back to its reset state, with write position 1 and a
    // two-byte recording, and clears only samples 0..8999 of each lead.
    samples.clearRecording();
    EXPECT_EQ(samples.historyWrite(), 1);
    EXPECT_EQ(samples.recordingSize(), 2);
    EXPECT_EQ(samples.sample(V6, 8999), 0);
    EXPECT_EQ(samples.sample(V6, 9000), 6);

    // clearSamples clears the rest of each lead, sample 9000 included, and zeroes the frame count.
    samples.clearSamples();
    EXPECT_EQ(samples.sample(V6, 9000), 0);
    EXPECT_EQ(samples.count(), 0);
}

} // namespace
} // namespace quorvex
