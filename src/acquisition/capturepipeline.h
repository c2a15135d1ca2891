#pragma once

#include "acquisition/devicestatus.h"
#include "acquisition/framedecoder.h"
#include "capture/leadsamples.h"
#include "capture/sweepdrawn.h"
#include "domain/recording.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quorvex {

// The capture store with the frame decoder attached, as every reader of the device's bytes needs
// it: the acquisition session, and the command-line tools that turn a stream or a stored
// recording back into samples.
//
// The pipeline is the store's one owner: the receive ring, the history, the lead arrays and the
// live sweep's position change only through the operations below (and the decoder's writer).
// Everyone else reads the store through samples().
class CapturePipeline
{
public:
    // Bytes handed to the receive ring at a time by feed(), well below its 5000.
    static constexpr std::size_t kFeedBlock = 1024;

    CapturePipeline();
    CapturePipeline(const CapturePipeline&) = delete;
    CapturePipeline& operator=(const CapturePipeline&) = delete;

    const LeadSamples& samples() const { return m_samples; }
    // For tests only: a store set up by hand (history bytes, lead arrays), without a device.
    LeadSamples& samplesForTesting() { return m_samples; }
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
    void finishRecording() { m_samples.rebuildFromHistory(); }

    // The receive ring, written by the serial port's receive event and drained by the acquisition
    // tick through the history and the decoder.
    void receive(const std::uint8_t* bytes, std::size_t n) { m_samples.appendReceived(bytes, n); }
    bool hasReceived() const { return m_samples.hasReceived(); }
    void drainOne() { m_samples.drainOne(); }
    void drainAll() { m_samples.drainAll(); }
    void resetReceiveRing() { m_samples.resetReceiveRing(); }
    void zeroReceiveRing() { m_samples.zeroReceiveRing(); }

    // Acquisition: the history and the lead arrays start afresh (the figures go on), the figures
    // start from zero, the stream was interrupted after the bytes stored so far.
    void resetForAcquisition() { m_samples.resetForAcquisition(); }
    void resetIntegrity() { m_samples.resetIntegrity(); }
    void markGap() { m_samples.markGap(); }
    // A new exam: the history as after a reset, the figures zero, the first 9000 samples cleared.
    void resetForNewExam() { m_samples.resetForNewExam(); }

    // The recording as it is stored (exam file, database picture), oldest byte first.
    domain::Recording recording() const;
    // A stored recording back into the history (its bytes from position 0, at most 39999 of them
    // decoded), then decoded into the lead arrays; none (a stored exam without a usable
    // recording): the history as after a reset and the first 9000 samples cleared, then decoded.
    void loadRecording(const std::optional<domain::Recording>& recording);
    // Every sample 0 and no committed frame (before an exam file's recording is loaded).
    void clearSamples() { m_samples.clearSamples(); }

    // The live sweep: where it stands is read from samples() (readIndex, framesSinceDraw).
    // A block was drawn; a review was drawn over the sweep (the waiting frames count as drawn);
    // the sweep starts afresh.
    void sweepDrawn(SweepDrawn drawn) { m_samples.sweepDrawn(drawn); }
    void framesDrawn() { m_samples.framesDrawn(); }
    void restartSweep() { m_samples.restartSweep(); }

private:
    LeadSamples m_samples;
    DeviceStatus m_status;
    FrameDecoder m_decoder;
};

} // namespace quorvex
