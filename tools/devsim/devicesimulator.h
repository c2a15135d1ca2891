#pragma once

#include "commandparser.h"
#include "ecgmodel.h"
#include "frameencoder.h"
#include "simoptions.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>

namespace quorvex {

// The last frame the simulator produced, whether or not it went out intact.
struct GeneratedFrame
{
    FrameContent content;
    bool dropped = false;   // never sent
    bool corrupted = false; // sent with a wrong checksum
};

// The device itself, without any terminal: it takes the program's bytes, keeps its gain, filter
// and streaming state, and produces one frame per sample of the synthetic ECG.
class DeviceSimulator
{
public:
    // The answer to the start command; a zero byte ends it on the wire.
    static constexpr char kIdentification[] = "AND ECG12 FW 2.1 N0042";
    static constexpr std::size_t kReplyCapacity = 256;

    explicit DeviceSimulator(const SimOptions& options);

    // Bytes from the program, in pieces of any size. Answers wait in reply() until clearReply().
    void receive(const std::uint8_t* bytes, std::size_t n);
    const std::uint8_t* reply() const { return m_reply.data(); }
    std::size_t replySize() const { return m_replySize; }
    void clearReply() { m_replySize = 0; }

    // Produces the next frame (1/240 s of signal) into out (room for FrameEncoder::kMaxFrameBytes)
    // and returns its length on the wire: 0 when the frame is dropped.
    std::size_t nextFrame(std::uint8_t* out);
    const GeneratedFrame& lastFrame() const { return m_last; }

    bool streaming() const { return m_streaming; }
    int gainIndex() const { return m_gainIndex; }
    std::uint8_t filterMask() const { return m_filterMask; }
    std::uint8_t statusA() const;
    std::uint8_t statusB() const;
    int countsPerMv() const;

private:
    void apply(const ReceivedCommand& command);
    double faultDraw();

    SimOptions m_options;
    EcgModel m_model;
    FrameEncoder m_encoder;
    CommandParser m_parser;
    std::mt19937 m_faultRng;
    GeneratedFrame m_last;
    std::array<std::uint8_t, kReplyCapacity> m_reply{};
    std::size_t m_replySize = 0;
    bool m_streaming = false;
    int m_gainIndex = 1;
    std::uint8_t m_filterMask = 0;
};

} // namespace quorvex
