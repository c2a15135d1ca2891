#include "acquisition/framedecoder.h"
#include "acquisition/framelistener.h"
#include "capture/leadsamples.h"
#include "frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace quorvex {
namespace {

using testing::appendFrame;
using testing::FrameSpec;

FrameSpec rampFrame(int base)
{
    FrameSpec f;
    for (int k = 0; k < 12; ++k)
        f.samples[k] = (base + 97 * k) % 1024;
    return f;
}

class FrameDecoderTest : public ::testing::TestWithParam<FrameVariant>, public FrameListener
{
protected:
    FrameDecoderTest()
    {
        decoder.setVariant(GetParam());
        samples.setDecoder(&decoder);
        decoder.setFrameListener(this);
    }

    void frameSeen() override { ++framesSeen; }

    void feed(const std::vector<std::uint8_t>& bytes)
    {
        for (std::uint8_t b : bytes)
            decoder.decodeByte(b);
    }

    LeadSamples samples;
    DeviceStatus status;
    FrameDecoder decoder{samples, status};
    int framesSeen = 0;
};

TEST_P(FrameDecoderTest, GoodFramesAreCommittedWithEveryLead)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 50; ++i) {
        appendFrame(bytes, rampFrame(i * 13), GetParam());
    }
    feed(bytes);

    // The colon variant cannot carry a frame with a 0x3A after its start byte: it restarts there.
    int expected = 0;
    for (int i = 0; i < 50; ++i) {
        std::vector<std::uint8_t> one;
        appendFrame(one, rampFrame(i * 13), GetParam());
        const bool carried = GetParam() == FrameVariant::Tilde ||
                             std::count(one.begin() + 1, one.end(), std::uint8_t(0x3A)) == 0;
        if (!carried)
            continue;
        for (int k = 0; k < 12; ++k)
            ASSERT_EQ(samples.sample(k, expected), rampFrame(i * 13).samples[k])
                << "frame " << i << " lead " << k;
        ++expected;
    }
    EXPECT_EQ(samples.count(), expected);
    EXPECT_EQ(samples.framesSinceDraw(), std::uint32_t(expected));
    EXPECT_GE(framesSeen, expected);
}

TEST_P(FrameDecoderTest, HighBitsAreSpreadOverTheFourLeadsOfAGroup)
{
    // H1 = 0xE4 (bit pairs 11, 10, 01, 00) with low bytes 0x10, 0x20, 0x30, 0x40.
    FrameSpec f;
    f.samples = {0x310, 0x220, 0x130, 0x040, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(testing::frameBody(f, GetParam())[3], 0xE4);
    std::vector<std::uint8_t> bytes;
    appendFrame(bytes, f, GetParam());
    feed(bytes);
    ASSERT_EQ(samples.count(), 1);
    EXPECT_EQ(samples.sample(0, 0), 0x310);
    EXPECT_EQ(samples.sample(1, 0), 0x220);
    EXPECT_EQ(samples.sample(2, 0), 0x130);
    EXPECT_EQ(samples.sample(3, 0), 0x040);
}

TEST_P(FrameDecoderTest, BadChecksumLeavesCountAndIsOverwrittenByTheNextFrame)
{
    std::vector<std::uint8_t> bytes;
    FrameSpec bad = rampFrame(5);
    appendFrame(bytes, bad, GetParam());
    bytes.back() ^= 0x01; // the checksum byte (never escaped for this frame in either variant)
    feed(bytes);
    EXPECT_EQ(samples.count(), 0);
    EXPECT_EQ(samples.sample(4, 0), bad.samples[4]); // left at index count

    bytes.clear();
    const FrameSpec good = rampFrame(300);
    appendFrame(bytes, good, GetParam());
    feed(bytes);
    EXPECT_EQ(samples.count(), 1);
    EXPECT_EQ(samples.sample(4, 0), good.samples[4]);
    EXPECT_EQ(framesSeen, 2); // the signal comes before the checksum is known
}

TEST_P(FrameDecoderTest, FrameCutByAStartByteIsAbandoned)
{
    std::vector<std::uint8_t> frame;
    const FrameSpec cut = rampFrame(40);
    appendFrame(frame, cut, GetParam());
    // Start byte, 3 status/reserved bytes, 3 high bytes, 4 low bytes: leads 0..3 are written.
    std::vector<std::uint8_t> bytes(frame.begin(), frame.begin() + 11);
    feed(bytes);
    EXPECT_EQ(samples.count(), 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(samples.sample(k, 0), cut.samples[k]);

    bytes.clear();
    appendFrame(bytes, rampFrame(1), GetParam());
    feed(bytes);
    EXPECT_EQ(samples.count(), 1);
    EXPECT_EQ(samples.sample(0, 0), rampFrame(1).samples[0]);
}

TEST_P(FrameDecoderTest, BytesOutsideAFrameAreIgnored)
{
    feed({0x00, 0x55, 0xFF, 0x10});
    EXPECT_EQ(decoder.state(), 0);
    std::vector<std::uint8_t> bytes;
    appendFrame(bytes, rampFrame(2), GetParam());
    feed(bytes);
    EXPECT_EQ(samples.count(), 1);
}

TEST_P(FrameDecoderTest, CountStopsAt8000AndTheLastIndexIsOverwritten)
{
    for (int i = 0; i < LeadSamples::kMaxFrames; ++i)
        samples.commitFrame();
    std::vector<std::uint8_t> bytes;
    appendFrame(bytes, rampFrame(7), GetParam());
    feed(bytes);
    EXPECT_EQ(samples.count(), LeadSamples::kMaxFrames);
    EXPECT_EQ(samples.sample(0, LeadSamples::kMaxFrames), rampFrame(7).samples[0]);
    bytes.clear();
    appendFrame(bytes, rampFrame(8), GetParam());
    feed(bytes);
    EXPECT_EQ(samples.count(), LeadSamples::kMaxFrames);
    EXPECT_EQ(samples.sample(0, LeadSamples::kMaxFrames), rampFrame(8).samples[0]);
}

// A frame as sent, or damaged on the way.
enum class Arrives
{
    Whole,
    BadChecksum,
    CutShort, // after its eleventh byte, by the next frame's start byte
};

struct StatusStep
{
    std::uint8_t statusA, statusB;
    Arrives arrives;
};

struct StatusCase
{
    const char* name;
    std::vector<StatusStep> frames;
    bool reported;
    std::uint8_t statusA, statusB;
    int received, dropped;
};

void PrintTo(const StatusCase& c, std::ostream* os)
{
    *os << c.name;
}

class StatusFromCommittedFrames : public ::testing::TestWithParam<std::tuple<FrameVariant, StatusCase>>
{};

TEST_P(StatusFromCommittedFrames, OnlyAFrameWhoseChecksumMatchesSetsTheStatus)
{
    const auto& [variant, c] = GetParam();
    LeadSamples samples;
    DeviceStatus status;
    FrameDecoder decoder(samples, status);
    decoder.setVariant(variant);
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
        FrameSpec f = rampFrame(int(i) * 31);
        f.statusA = c.frames[i].statusA;
        f.statusB = c.frames[i].statusB;
        std::vector<std::uint8_t> frame;
        appendFrame(frame, f, variant);
        ASSERT_EQ(std::count(frame.begin() + 1, frame.end(), frame.front()), 0) << "frame " << i;
        if (c.frames[i].arrives == Arrives::BadChecksum)
            frame.back() ^= 0x01; // never a start or escape byte for these frames
        if (c.frames[i].arrives == Arrives::CutShort)
            frame.resize(11);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    bytes.push_back(variant == FrameVariant::Colon ? ':' : '~'); // ends a frame cut short last
    for (std::uint8_t b : bytes)
        decoder.decodeByte(b);

    EXPECT_EQ(status.reported, c.reported);
    EXPECT_EQ(status.statusA, c.statusA);
    EXPECT_EQ(status.statusB, c.statusB);
    EXPECT_EQ(samples.integrity().framesReceived, c.received);
    EXPECT_EQ(samples.integrity().framesDropped, c.dropped);
    EXPECT_EQ(samples.count(), c.received);
}

constexpr Arrives kWhole = Arrives::Whole, kBad = Arrives::BadChecksum, kCut = Arrives::CutShort;
INSTANTIATE_TEST_SUITE_P(
    FrameDecoder, StatusFromCommittedFrames,
    ::testing::Combine(
        ::testing::Values(FrameVariant::Colon, FrameVariant::Tilde),
        ::testing::Values(
            StatusCase{"Whole", {{0x40, 0x10, kWhole}}, true, 0x40, 0x10, 1, 0},
            StatusCase{"BadChecksumAfterAWholeFrame",
                       {{0x40, 0x10, kWhole}, {0x20, 0x00, kBad}},
                       true,
                       0x40,
                       0x10,
                       1,
                       1},
            StatusCase{"CutShortAfterAWholeFrame",
                       {{0x40, 0x10, kWhole}, {0x01, 0x20, kCut}},
                       true,
                       0x40,
                       0x10,
                       1,
                       1},
            StatusCase{"NothingCommitted", {{0x7F, 0x32, kBad}, {0x7F, 0x32, kCut}}, false, 0x00, 0x00, 0, 2},
            StatusCase{"TheLastWholeFrameCounts",
                       {{0x40, 0x10, kWhole}, {0x08, 0x20, kBad}, {0x01, 0x22, kWhole}},
                       true,
                       0x01,
                       0x22,
                       2,
                       1})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param) == FrameVariant::Colon ? "Colon" : "Tilde") +
               std::get<1>(info.param).name;
    });

INSTANTIATE_TEST_SUITE_P(BothVariants, FrameDecoderTest,
                         ::testing::Values(FrameVariant::Colon, FrameVariant::Tilde), [](const auto& info) {
                             return info.param == FrameVariant::Colon ? "Colon" : "Tilde";
                         });

TEST(FrameDecoderColon, AStatusByteOf0x3ARestartsTheFrameAndNeverReachesTheStatus)
{
    // LA, LL, V1 and V3 off make status A 0x3A, the start byte: the frame restarts there, its
    // bytes shift by one and it is never committed; the status keeps the last whole frame's.
    LeadSamples samples;
    DeviceStatus status;
    FrameDecoder decoder(samples, status);
    std::vector<std::uint8_t> bytes;
    FrameSpec whole = rampFrame(1);
    whole.statusA = 0x01;
    whole.statusB = 0x20;
    appendFrame(bytes, whole, FrameVariant::Colon);
    for (int i = 0; i < 10; ++i) {
        FrameSpec shifted = rampFrame(2 + i);
        shifted.statusA = 0x3A;
        shifted.statusB = 0x20;
        appendFrame(bytes, shifted, FrameVariant::Colon);
    }
    for (std::uint8_t b : bytes)
        decoder.decodeByte(b);
    EXPECT_EQ(samples.count(), 1);
    EXPECT_EQ(status.statusA, 0x01);
    EXPECT_EQ(status.statusB, 0x20);
    EXPECT_EQ(samples.integrity().framesDropped, 9); // the last one is still in progress
}

TEST(FrameDecoder, ARebuildFromTheHistoryCountsNothingAgain)
{
    LeadSamples samples;
    DeviceStatus status;
    FrameDecoder decoder(samples, status);
    samples.setDecoder(&decoder);
    samples.resetReceiveRing();
    samples.resetForAcquisition();
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 30; ++i) {
        appendFrame(bytes, rampFrame(i * 11), FrameVariant::Colon);
        if (i == 7)
            bytes.back() ^= 0x01;
    }
    samples.appendReceived(bytes.data(), bytes.size());
    samples.drainAll();
    const CaptureIntegrity received = samples.integrity();
    EXPECT_GT(received.framesReceived, 20);
    EXPECT_GE(received.framesDropped, 1);
    samples.rebuildFromHistory();
    EXPECT_EQ(samples.count(), received.framesReceived);
    EXPECT_EQ(samples.integrity().framesReceived, received.framesReceived);
    EXPECT_EQ(samples.integrity().framesDropped, received.framesDropped);
}

TEST(FrameDecoderColon, FrameWhoseChecksumIs0x3AIsLost)
{
    // Eighteen bytes of 0x01 cancel out: the checksum is the seed 0x3A, which restarts the frame.
    LeadSamples samples;
    DeviceStatus status;
    FrameDecoder decoder(samples, status);
    decoder.decodeByte(':');
    for (int i = 0; i < 18; ++i)
        decoder.decodeByte(0x01);
    decoder.decodeByte(0x3A);
    EXPECT_EQ(samples.count(), 0);
    EXPECT_EQ(decoder.state(), 1);
}

TEST(FrameDecoderTilde, EscapedBytesAreDataNeverAStart)
{
    for (std::uint8_t low : {std::uint8_t(0x7E), std::uint8_t(0x7D)}) {
        LeadSamples samples;
        DeviceStatus status;
        FrameDecoder decoder(samples, status);
        decoder.setVariant(FrameVariant::Tilde);
        FrameSpec f;
        f.samples[0] = low;
        std::vector<std::uint8_t> bytes;
        appendFrame(bytes, f, FrameVariant::Tilde);
        ASSERT_NE(std::find(bytes.begin(), bytes.end(), std::uint8_t(low ^ 0x20)), bytes.end());
        for (std::uint8_t b : bytes)
            decoder.decodeByte(b);
        EXPECT_EQ(samples.count(), 1) << int(low);
        EXPECT_EQ(samples.sample(0, 0), low);
    }
}

TEST(FrameDecoderTilde, EscapeAtTheEndOfAStreamStaysPending)
{
    LeadSamples samples;
    DeviceStatus status;
    FrameDecoder decoder(samples, status);
    decoder.setVariant(FrameVariant::Tilde);
    decoder.decodeByte(0x7D);
    decoder.decodeByte(0x7D); // a second escape only keeps it pending
    EXPECT_TRUE(decoder.escapePending());
    decoder.decodeByte(0x5E); // taken as escaped data 0x7E, not a start byte
    EXPECT_FALSE(decoder.escapePending());
    EXPECT_EQ(decoder.state(), 0);
}

TEST(FrameDecoderVariant, TheVariantIsReadAtEveryByte)
{
    LeadSamples samples;
    DeviceStatus status;
    FrameDecoder decoder(samples, status);
    std::vector<std::uint8_t> bytes;
    appendFrame(bytes, rampFrame(1), FrameVariant::Colon);
    for (std::uint8_t b : bytes)
        decoder.decodeByte(b);
    decoder.setVariant(FrameVariant::Tilde);
    for (std::uint8_t b : bytes) // a colon frame means nothing to the tilde decoder
        decoder.decodeByte(b);
    bytes.clear();
    appendFrame(bytes, rampFrame(2), FrameVariant::Tilde);
    for (std::uint8_t b : bytes)
        decoder.decodeByte(b);
    EXPECT_EQ(samples.count(), 2);
    EXPECT_EQ(samples.sample(0, 1), rampFrame(2).samples[0]);
}

} // namespace
} // namespace quorvex
