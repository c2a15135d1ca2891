#pragma once

#include "acquisition/framedecoder.h"
#include "capture/leadset.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quorvex::testing {

// Builds device frames as the device sends them, for feeding the decoder in tests.
struct FrameSpec
{
    std::uint8_t statusA = 0;
    std::uint8_t statusB = 0;
    PerLead<int> samples{}; // 10-bit values, lead order
    std::uint8_t reserved = 0;
};

// The 19 bytes after the start byte, before escaping: status, reserved, high bytes, low bytes,
// then the checksum.
inline std::array<std::uint8_t, 19> frameBody(const FrameSpec& f, FrameVariant variant)
{
    std::array<std::uint8_t, 19> b{};
    b[0] = f.statusA;
    b[1] = f.statusB;
    b[2] = f.reserved;
    for (int g = 0; g < 3; ++g) {
        std::uint8_t h = 0;
        for (int n = 0; n < 4; ++n)
            h |= std::uint8_t(((f.samples[g * 4 + n] >> 8) & 0x3) << (6 - 2 * n));
        b[3 + g] = h;
    }
    for (int k = 0; k < 12; ++k)
        b[6 + k] = std::uint8_t(f.samples[k] & 0xFF);
    std::uint8_t sum = variant == FrameVariant::Colon ? 0x3A : 0x00;
    for (int i = 0; i < 18; ++i)
        sum ^= b[i];
    b[18] = sum;
    return b;
}

inline void appendFrame(std::vector<std::uint8_t>& out, const FrameSpec& f, FrameVariant variant)
{
    const auto body = frameBody(f, variant);
    if (variant == FrameVariant::Colon) {
        out.push_back(':');
        out.insert(out.end(), body.begin(), body.end());
        return;
    }
    out.push_back('~');
    for (std::uint8_t byte : body) {
        if (byte == 0x7E || byte == 0x7D) {
            out.push_back(0x7D);
            out.push_back(byte ^ 0x20);
        } else {
            out.push_back(byte);
        }
    }
}

} // namespace quorvex::testing
