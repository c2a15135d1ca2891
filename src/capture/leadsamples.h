#pragma once

#include "capture/captureintegrity.h"
#include "capture/leadset.h"
#include "capture/sweepdrawn.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quorvex {

class ByteSink;

// The one place where received ECG data lives: the receive ring filled by the serial port, the
// history ring holding the last 8.33 s of the raw stream, and the twelve decoded lead arrays.
// Everything is allocated once, in the constructor; nothing is allocated per byte or per frame.
// In the program one object owns it, the capture pipeline, and changes it through the operations
// below; the frame decoder writes through its LeadWriter, and everyone else holds a const view.
class LeadSamples
{
public:
    static constexpr int kSamplesPerLead = 10000;
    static constexpr int kMaxFrames = 8000;
    static constexpr int kHistorySize = 40000;
    static constexpr int kRxSize = 5000;
    // Samples cleared by a new exam.
    static constexpr int kClearedOnNewExam = 9000;
    // Bytes of a loaded recording that a rebuild decodes at most: one less than the ring holds.
    static constexpr int kReplayLimit = kHistorySize - 1;
    // Samples per column of the live display.
    static constexpr int kSamplesPerColumn = 2;

    LeadSamples();
    ~LeadSamples();
    LeadSamples(const LeadSamples&) = delete;
    LeadSamples& operator=(const LeadSamples&) = delete;

    // The decoder that drainOne() and rebuildFromHistory() feed; not owned.
    void setDecoder(ByteSink* decoder) { m_decoder = decoder; }

    // Lead arrays: sample i of lead k is element k*10000+i of one flat array.
    std::int32_t* lead() { return m_lead.get(); }
    const std::int32_t* lead() const { return m_lead.get(); }
    std::int32_t sample(int leadIndex, int i) const { return m_lead[leadIndex * kSamplesPerLead + i]; }
    std::int32_t sample(Lead lead, int i) const { return sample(leadIndex(lead), i); }
    // A sample for an index that may come from outside data: 0 outside the lead's array.
    std::int32_t sampleOrZero(int leadIndex, int i) const
    {
        return (i >= 0 && i < kSamplesPerLead) ? sample(leadIndex, i) : 0;
    }
    std::int32_t sampleOrZero(Lead lead, int i) const { return sampleOrZero(leadIndex(lead), i); }

    // Committed frames since the last reset, 0..8000.
    std::int32_t count() const { return m_count; }
    // Committed frames not yet drawn by the live display.
    std::uint32_t framesSinceDraw() const { return m_framesSinceDraw; }
    // Sample index of the next live display column.
    std::int32_t readIndex() const { return m_readIndex; }

    // The decoder's side. A sample of the frame being received goes to index count() of its lead;
    // only a frame whose checksum matched is committed, so a damaged one is overwritten by the next.
    void setPendingSample(int leadIndex, std::int32_t value)
    {
        m_lead[leadIndex * kSamplesPerLead + m_count] = value;
    }
    // count() grows by one but never beyond 8000 (the next frame then overwrites index 8000).
    void commitFrame()
    {
        m_count = m_count < kMaxFrames ? m_count + 1 : kMaxFrames;
        ++m_framesSinceDraw;
        ++m_integrity.framesReceived;
    }
    // A frame was begun but not committed: a wrong checksum, or cut short by a start byte.
    void dropFrame() { ++m_integrity.framesDropped; }

    // What reached the store since resetIntegrity(); decoding the history again adds nothing.
    const CaptureIntegrity& integrity() const { return m_integrity; }
    // Acquisition begins: the figures start from zero.
    void resetIntegrity();
    // The stream was interrupted after the bytes stored so far (the device stopped sending): what
    // follows does not continue them.
    void markGap();
    // Bytes were lost between two bytes the history holds, so decoding it joins two stretches of
    // the stream as if they were one: after a stop, the recording has a gap. Such a recording is
    // not measured.
    bool recordingHasGaps() const;

    // The live display's side: the waiting frames were drawn; one column further (two samples);
    // the sweep wrapped, and the lead arrays start afresh.
    void framesDrawn() { m_framesSinceDraw = 0; }
    void advanceReadIndex() { m_readIndex += kSamplesPerColumn; }
    void restartSweep() { m_count = m_readIndex = 0; }
    // A block was drawn: the frames waiting were drawn, the sweep moved on by its columns, and
    // started afresh when it wrapped.
    void sweepDrawn(SweepDrawn drawn)
    {
        framesDrawn();
        m_readIndex += drawn.columns * kSamplesPerColumn;
        if (drawn.wrapped)
            restartSweep();
    }

    // Receive ring, written by the serial port's receive event and read by the acquisition tick.
    // Bytes that the writer overwrites before they were read are counted as lost.
    void appendReceived(const std::uint8_t* bytes, std::size_t n);
    bool hasReceived() const { return m_rxRead != m_rxWrite; }
    void drainOne();
    // Drains everything received so far.
    void drainAll();
    // Before acquisition is switched on: both ring indices 0, wrap limit 5000.
    void resetReceiveRing();
    // Fills the receive ring with zeros, so that a device's answer can be looked for in it.
    void zeroReceiveRing();
    const std::uint8_t* receiveRing() const { return m_rx.get(); }
    std::int32_t rxWrite() const { return m_rxWrite; }
    std::int32_t rxRead() const { return m_rxRead; }

    // History ring of the raw received bytes, exactly as received.
    void storeHistory(std::uint8_t byte);
    void storeHistory(const std::uint8_t* bytes, std::size_t n);
    std::uint8_t* history() { return m_history.get(); }
    const std::uint8_t* history() const { return m_history.get(); }
    std::int32_t historyWrite() const { return m_historyWrite; }
    std::int32_t historyOldest() const { return m_historyOldest; }
    bool historyWrapped() const { return m_historyWrapped; }

    // The recording as it is stored (exam file, database picture): the history from its oldest
    // byte up to and including the write position; the whole ring, 40000 bytes, once it wrapped.
    int recordingSize() const;
    // Copies recordingSize() bytes, oldest first.
    void copyRecording(std::uint8_t* out) const { copyRecording(out, recordingSize()); }
    // Copies the first n of them (at most recordingSize()), oldest first.
    void copyRecording(std::uint8_t* out, int n) const;
    // A stored recording back into the history: its n bytes (0..40000) from position 0, and the
    // write position n but at most kReplayLimit, so a rebuild decodes at most 39999 of them.
    // The lead arrays are left as they are.
    void loadRecording(const std::uint8_t* bytes, int n);
    // An exam without a recording: the history as after a reset (write position 1) and the first
    // 9000 samples of every lead cleared.
    void clearRecording();
    // Every sample 0 and no committed frame (an exam file read, not yet decoded).
    void clearSamples();

    // Decodes the history ring again from the start of the lead arrays: the recording.
    void rebuildFromHistory();
    void resetForAcquisition();
    void resetForNewExam();

private:
    void resetDecoder();
    void updateHistoryOldest();
    // Bytes stored into the history since resetIntegrity(), counted on across resets of the history.
    std::int64_t storedBytes() const;
    // Samples 0..8999 of every lead.
    void clearFirstSamples();

    std::unique_ptr<std::int32_t[]> m_lead;
    std::int32_t m_count = 0;
    std::uint32_t m_framesSinceDraw = 0;
    std::int32_t m_readIndex = 0;
    std::int32_t m_rxWrite = 0;
    std::int32_t m_rxRead = 0;
    std::int32_t m_rxSize = kRxSize;
    std::int32_t m_historyWrite = 1;
    std::int32_t m_historyOldest = 0;
    bool m_historyWrapped = false;
    // Wraps of the history since its last reset, and storedBytes() at that reset.
    std::int64_t m_historyLaps = 0;
    std::int64_t m_storedBase = 0;
    CaptureIntegrity m_integrity;
    // storedBytes() when bytes were last lost: the gap lies after that many bytes; -1 for none.
    std::int64_t m_lastLossAt = -1;
    std::unique_ptr<std::uint8_t[]> m_history;
    std::unique_ptr<std::uint8_t[]> m_rx;
    ByteSink* m_decoder = nullptr;
};

} // namespace quorvex
