#include "acquisition/framedecoder.h"

#include "acquisition/framelistener.h"

namespace quorvex {

namespace {
constexpr std::uint8_t kColonStart = 0x3A;
constexpr std::uint8_t kTildeStart = 0x7E;
constexpr std::uint8_t kEscape = 0x7D;

// Bits 9..8 of the n-th lead (0..3) of a group, taken from the group's high-bit byte.
inline std::int32_t highBits(std::uint8_t h, int n)
{
    return (static_cast<std::int32_t>(h) << (2 + 2 * n)) & 0x300;
}
} // namespace

FrameDecoder::FrameDecoder(LeadWriter samples, DeviceStatus& status) : m_samples(samples), m_status(status) {}

template <FrameVariant Variant>
inline void FrameDecoder::step(std::uint8_t b)
{
    constexpr bool tilde = Variant == FrameVariant::Tilde;
    bool escaped = false;
    if (tilde) {
        if (b == kEscape) {
            m_escapePending = true;
            return;
        }
        if (m_escapePending) {
            m_escapePending = false;
            b ^= 0x20;
            escaped = true; // an escaped byte is data, never a start byte
        }
    }
    if (!escaped && b == (tilde ? kTildeStart : kColonStart)) {
        // Any start byte abandons the frame in progress, whatever the state; one that had data
        // is counted as dropped.
        if (m_state >= 2)
            m_samples.dropFrame();
        m_state = 1;
        m_escapePending = false;
        m_checksum = tilde ? 0x00 : kColonStart;
        return;
    }

    switch (m_state) {
    case 0:
        return;
    case 1:
        m_statusA = b;
        break;
    case 2:
        m_statusB = b;
        break;
    case 3: // reserved
        break;
    case 4:
    case 5:
    case 6:
        m_high[m_state - 4] = b;
        break;
    case 19:
        if (b == m_checksum) {
            m_samples.commitFrame();
            m_status.statusA = m_statusA;
            m_status.statusB = m_statusB;
            m_status.reported = true;
        } else {
            m_samples.dropFrame();
        }
        m_state = 0;
        return;
    default: {
        // States 7..18: the low byte of leads 0..11.
        const int leadIndex = m_state - 7;
        m_samples.setPendingSample(leadIndex, b + highBits(m_high[leadIndex >> 2], leadIndex & 3));
        break;
    }
    }

    m_checksum ^= b;
    ++m_state;
    if (m_state == 19 && m_listener)
        m_listener->frameSeen();
}

void FrameDecoder::decodeByte(std::uint8_t b)
{
    if (m_variant == FrameVariant::Tilde)
        step<FrameVariant::Tilde>(b);
    else
        step<FrameVariant::Colon>(b);
}

void FrameDecoder::decodeBytes(const std::uint8_t* bytes, std::size_t n)
{
    // The variant cannot change while a block is decoded: it is read once for the block.
    if (m_variant == FrameVariant::Tilde) {
        for (std::size_t i = 0; i < n; ++i)
            step<FrameVariant::Tilde>(bytes[i]);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            step<FrameVariant::Colon>(bytes[i]);
    }
}

} // namespace quorvex
