#pragma once

#include "acquisition/devicestatus.h"
#include "capture/bytesink.h"
#include "capture/leadwriter.h"

#include <array>
#include <cstdint>

namespace quorvex {

class FrameListener;

// The two frame variants the device can speak.
enum class FrameVariant
{
    Colon, // start byte ':', no escaping, checksum seed 0x3A
    Tilde, // start byte '~', 0x7D escapes the next byte (XOR 0x20), checksum seed 0x00
};

// Turns the device's byte stream, one byte at a time, into samples of the twelve leads and the
// device's status bytes. Samples of the frame being received are written at index `count` of the
// lead arrays; only a frame whose checksum matches advances `count` and hands on its status
// bytes, so a damaged or shifted frame never changes what the status bar shows.
class FrameDecoder : public ByteSink
{
public:
    static constexpr int kFrameBytes = 20;

    FrameDecoder(LeadWriter samples, DeviceStatus& status);

    // Read at every byte: switching takes effect on the next byte.
    void setVariant(FrameVariant variant) { m_variant = variant; }
    FrameVariant variant() const { return m_variant; }

    // Told once per frame when its last data byte has arrived, before the checksum is known; set
    // once by whoever owns both, the decoder and the listener.
    void setFrameListener(FrameListener* listener) { m_listener = listener; }

    void decodeByte(std::uint8_t b) override;
    void decodeBytes(const std::uint8_t* bytes, std::size_t n) override;
    void resetDecoder() override { m_state = 0; }

    int state() const { return m_state; }
    bool escapePending() const { return m_escapePending; }

private:
    template <FrameVariant Variant>
    inline void step(std::uint8_t b);

    LeadWriter m_samples;
    DeviceStatus& m_status;
    FrameListener* m_listener = nullptr;
    FrameVariant m_variant = FrameVariant::Colon;
    std::uint8_t m_state = 0;
    std::uint8_t m_checksum = 0;
    bool m_escapePending = false;
    // The high-bit bytes of the current frame (bits 9..8 of leads 0..3, 4..7, 8..11).
    std::array<std::uint8_t, 3> m_high{};
    // The status bytes of the current frame, until its checksum is known.
    std::uint8_t m_statusA = 0;
    std::uint8_t m_statusB = 0;
};

} // namespace quorvex
