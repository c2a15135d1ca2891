#include "frameencoder.h"

namespace quorvex {

std::array<std::uint8_t, 19> FrameEncoder::body(const FrameContent& frame) const
{
    std::array<std::uint8_t, 19> b{};
    b[0] = frame.statusA;
    b[1] = frame.statusB;
    b[2] = 0; // reserved
    // Bits 9..8 of the four leads of a group, the group's first lead in the top two bits.
    for (int group = 0; group < 3; ++group) {
        std::uint8_t high = 0;
        for (int n = 0; n < 4; ++n)
            high |= std::uint8_t(((frame.samples[group * 4 + n] >> 8) & 0x3) << (6 - 2 * n));
        b[3 + group] = high;
    }
    for (int k = 0; k < kLeadCount; ++k)
        b[6 + k] = std::uint8_t(frame.samples[k] & 0xFF);
    std::uint8_t sum = m_variant == FrameVariant::Colon ? 0x3A : 0x00;
    for (int i = 0; i < 18; ++i)
        sum ^= b[i];
    b[18] = sum;
    return b;
}

std::size_t FrameEncoder::encode(const FrameContent& frame, bool badChecksum, std::uint8_t* out) const
{
    std::array<std::uint8_t, 19> b = body(frame);
    if (badChecksum)
        b[18] ^= 0xFF;
    std::size_t n = 0;
    if (m_variant == FrameVariant::Colon) {
        out[n++] = ':';
        for (std::uint8_t byte : b)
            out[n++] = byte;
        return n;
    }
    out[n++] = '~';
    for (std::uint8_t byte : b) {
        if (byte == 0x7E || byte == 0x7D) {
            out[n++] = 0x7D;
            out[n++] = byte ^ 0x20;
        } else {
            out[n++] = byte;
        }
    }
    return n;
}

} // namespace quorvex
