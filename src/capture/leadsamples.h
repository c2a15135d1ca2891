#pragma once

#include "capture/leadset.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quorvex {

class ByteSink;

// The one place where received ECG data lives: the receive ring filled by the serial port, the
// history ring holding the last 8.33 s of the raw stream, and the twelve decoded lead arrays.
// Everything is allocated once, in the constructor; nothing is allocated per byte or per frame.
class LeadSamples
{
public:
    static constexpr int kSamplesPerLead = 10000;
    static constexpr int kMaxFrames = 8000;
    static constexpr int kHistorySize = 40000;
    static constexpr int kRxSize = 5000;
    // Samples cleared by a new exam.
    static constexpr int kClearedOnNewExam = 9000;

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
    std::int32_t count = 0;
    // Committed frames not yet drawn by the live display.
    std::uint32_t framesSinceDraw = 0;
    // Sample index of the next live display column.
    std::int32_t readIndex = 0;

    // Receive ring, written by the serial port's receive event and read by the acquisition tick.
    void appendReceived(const std::uint8_t* bytes, std::size_t n);
    bool hasReceived() const { return rxRead != rxWrite; }
    void drainOne();
    // Drains everything received so far.
    void drainAll();
    // Before acquisition is switched on: both ring indices 0, wrap limit 5000.
    void resetReceiveRing();

    std::uint8_t* rxRing() { return m_rx.get(); }
    std::int32_t rxWrite = 0;
    std::int32_t rxRead = 0;
    std::int32_t rxSize = kRxSize;

    // History ring of the raw received bytes, exactly as received.
    void storeHistory(std::uint8_t byte);
    void storeHistory(const std::uint8_t* bytes, std::size_t n);
    std::uint8_t* history() { return m_history.get(); }
    const std::uint8_t* history() const { return m_history.get(); }
    std::int32_t historyWrite = 1;
    std::int32_t historyOldest = 0;
    bool historyWrapped = false;

    // Decodes the history ring again from the start of the lead arrays: the recording.
    void rebuildFromHistory();
    void resetForAcquisition();
    void resetForNewExam();

private:
    void resetDecoder();
    void updateHistoryOldest();

    std::unique_ptr<std::int32_t[]> m_lead;
    std::unique_ptr<std::uint8_t[]> m_history;
    std::unique_ptr<std::uint8_t[]> m_rx;
    ByteSink* m_decoder = nullptr;
};

} // namespace quorvex
