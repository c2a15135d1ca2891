#pragma once

#include "acquisition/devicestatus.h"
#include "acquisition/framedecoder.h"
#include "capture/leadsamples.h"

#include <cstddef>
#include <cstdint>

namespace quorvex {

// The capture store with the frame decoder attached, as every reader of the device's bytes needs
// it: the acquisition session, and the command-line tools that turn a stream or a stored
// recording back into samples.
class CapturePipeline
{
public:
    // Bytes handed to the receive ring at a time by feed(), well below its 5000.
    static constexpr std::size_t kFeedBlock = 1024;

    CapturePipeline();
    CapturePipeline(const CapturePipeline&) = delete;
    CapturePipeline& operator=(const CapturePipeline&) = delete;

    LeadSamples& samples() { return m_samples; }
    const LeadSamples& samples() const { return m_samples; }
    DeviceStatus& status() { return m_status; }
    const DeviceStatus& status() const { return m_status; }
    FrameDecoder& decoder() { return m_decoder; }
    const FrameDecoder& decoder() const { return m_decoder; }

    // A recording from a raw byte stream, as acquisition makes it: beginRecording(), feed() with
    // the stream in any blocks, then finishRecording(). The store's figures count the stream
    // from beginRecording() on.
    void beginRecording();
    // Bytes as the serial port delivers them, each block drained through the history ring and
    // the decoder as the acquisition tick does.
    void feed(const std::uint8_t* bytes, std::size_t n);
    // The history decoded again from the start of the lead arrays: the recording.
    void finishRecording();

private:
    LeadSamples m_samples;
    DeviceStatus m_status;
    FrameDecoder m_decoder;
};

} // namespace quorvex
