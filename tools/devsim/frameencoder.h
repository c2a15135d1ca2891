#pragma once

#include "acquisition/framedecoder.h"
#include "capture/leadset.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace quorvex {

// What one frame carries: the two status bytes and one 10-bit sample of each lead.
struct FrameContent
{
    std::uint8_t statusA = 0;
    std::uint8_t statusB = 0;
    PerLead<int> samples{};
};

// Writes frames as the device puts them on the wire: start byte, status A and B, a reserved byte,
// the three high-bit bytes, the twelve low bytes and the XOR checksum. In the tilde variant every
// byte after the start byte that equals 0x7E or 0x7D goes out as 0x7D, byte XOR 0x20; the colon
// variant escapes nothing, so its frames holding 0x3A after the start are lost at the receiver.
class FrameEncoder
{
public:
    // Longest frame on the wire: every byte after the start byte escaped.
    static constexpr std::size_t kMaxFrameBytes = 1 + 2 * 19;

    explicit FrameEncoder(FrameVariant variant) : m_variant(variant) {}
    FrameVariant variant() const { return m_variant; }

    // Writes one frame into out (room for kMaxFrameBytes) and returns its length. With
    // badChecksum the checksum byte is wrong, so a receiver drops the frame.
    std::size_t encode(const FrameContent& frame, bool badChecksum, std::uint8_t* out) const;

    // The 19 bytes after the start byte before escaping, checksum last.
    std::array<std::uint8_t, 19> body(const FrameContent& frame) const;

private:
    FrameVariant m_variant;
};

} // namespace quorvex
