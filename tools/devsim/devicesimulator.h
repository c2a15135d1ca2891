#pragma once

#include "commandparser.h"
#include "ecgmodel.h"
#include "frameencoder.h"
#include "interference.h"
#include "randomstream.h"
#include "simoptions.h"

#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstdint>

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
//
// Its amplifiers add a noise floor of 4 uV to each lead they measure, as real ones do: the trace
// is never perfectly flat.
//
// An electrode without contact floats far beyond the input range, so every lead that uses it sits
// at a rail and shows nothing of the heart: RA, LA or LL off takes the two of D1, D2 and D3 that
// use it, the augmented leads and, through the Wilson terminal, all six chest leads; a chest
// electrode off takes its own V lead. Its bit in the status bytes is set as well.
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
    long long framesGenerated() const { return m_frames; }

    // Keeps where the waves of every beat lie, for truthCsv(); call before the first frame.
    void recordTruth() { m_model.recordBeats(); }
    // The ground truth of the frames generated so far (see truthfile.h).
    QByteArray truthCsv() const;

    bool streaming() const { return m_streaming; }
    int gainIndex() const { return m_gainIndex; }
    std::uint8_t filterMask() const { return m_filterMask; }
    std::uint8_t statusA() const;
    std::uint8_t statusB() const;
    int countsPerMv() const;

private:
    void apply(const ReceivedCommand& command);

    SimOptions m_options;
    EcgModel m_model;
    Interference m_interference;
    FrameEncoder m_encoder;
    CommandParser m_parser;
    RandomStream m_frameRandom;
    RandomStream m_amplifierRandom;
    GeneratedFrame m_last;
    long long m_frames = 0;
    std::array<std::uint8_t, kReplyCapacity> m_reply{};
    std::size_t m_replySize = 0;
    bool m_streaming = false;
    int m_gainIndex = 1;
    std::uint8_t m_filterMask = 0;
};

} // namespace quorvex
