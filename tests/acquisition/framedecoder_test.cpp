#include "acquisition/framedecoder.h"
#include "acquisition/framelistener.h"
#include "capture/leadsamples.h"
#include "frames.h"

#include <gtest/gtest.h>

#include <algorithm>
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

TEST_P(FrameDecoderTest, StatusBytesAreKeptBeforeTheChecksumIsKnown)
{
    FrameSpec f = rampFrame(3);
    f.statusA = 0x40; // RA off
    f.statusB = 0x10; // gain code 1
    std::vector<std::uint8_t> bytes;
    appendFrame(bytes, f, GetParam());
    bytes.back() ^= 0x01;
    feed(bytes);
    EXPECT_EQ(samples.count(), 0);
    EXPECT_TRUE(status.raOff());
    EXPECT_FALSE(status.laOff());
    EXPECT_EQ(status.gainMmPerMv(), 10);
}

INSTANTIATE_TEST_SUITE_P(BothVariants, FrameDecoderTest,
                         ::testing::Values(FrameVariant::Colon, FrameVariant::Tilde), [](const auto& info) {
                             return info.param == FrameVariant::Colon ? "Colon" : "Tilde";
                         });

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
