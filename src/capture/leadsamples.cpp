#include "capture/leadsamples.h"

#include "capture/bytesink.h"

#include <algorithm>

namespace quorvex {

LeadSamples::LeadSamples()
    : m_lead(new std::int32_t[kLeadCount * kSamplesPerLead]()), m_history(new std::uint8_t[kHistorySize]()),
      m_rx(new std::uint8_t[kRxSize]())
{}

LeadSamples::~LeadSamples() = default;

void LeadSamples::appendReceived(const std::uint8_t* bytes, std::size_t n)
{
    // A reader 5000 bytes or more behind loses data: the writer overtakes it, and of the bytes not
    // yet read only the newest (their number modulo 5000) are left between the indices. The
    // others are counted, and where the gap lies in the stream is kept.
    int waiting = m_rxWrite - m_rxRead;
    if (waiting < 0)
        waiting += kRxSize;
    if (n >= std::size_t(kRxSize - waiting)) {
        const std::int64_t unread = std::int64_t(waiting) + std::int64_t(n);
        m_integrity.bytesLost += unread - unread % kRxSize;
        m_lastLossAt = storedBytes();
    }
    // Copied a contiguous run at a time; the same as storing byte by byte and wrapping at 5000.
    while (n > 0) {
        const std::size_t run = std::min(n, std::size_t(kRxSize - m_rxWrite));
        std::copy_n(bytes, run, m_rx.get() + m_rxWrite);
        bytes += run;
        n -= run;
        m_rxWrite += int(run);
        if (m_rxWrite >= kRxSize) {
            m_rxSize = kRxSize;
            m_rxWrite = 0;
        }
    }
}

void LeadSamples::drainOne()
{
    const std::uint8_t byte = m_rx[m_rxRead];
    if (++m_rxRead >= m_rxSize)
        m_rxRead = 0;
    storeHistory(byte);
    if (m_decoder)
        m_decoder->decodeByte(byte);
}

void LeadSamples::drainAll()
{
    // The same as drainOne() in a loop, one contiguous run of the ring at a time.
    while (m_rxRead != m_rxWrite) {
        const int end = m_rxWrite > m_rxRead ? m_rxWrite : m_rxSize;
        const std::uint8_t* run = m_rx.get() + m_rxRead;
        const std::size_t n = std::size_t(std::max(end - m_rxRead, 0));
        if (n == 0) { // a read index at or beyond the wrap limit goes back to the start
            m_rxRead = 0;
            continue;
        }
        m_rxRead = end >= m_rxSize ? 0 : end;
        storeHistory(run, n);
        if (m_decoder)
            m_decoder->decodeBytes(run, n);
    }
}

void LeadSamples::resetReceiveRing()
{
    m_rxRead = 0;
    m_rxWrite = 0;
    m_rxSize = kRxSize;
}

void LeadSamples::zeroReceiveRing()
{
    std::fill_n(m_rx.get(), kRxSize, std::uint8_t(0));
}

void LeadSamples::storeHistory(std::uint8_t byte)
{
    m_history[m_historyWrite] = byte;
    if (++m_historyWrite > kHistorySize - 1) {
        m_historyWrite = 0;
        m_historyWrapped = true;
        ++m_historyLaps;
    }
    updateHistoryOldest();
}

void LeadSamples::storeHistory(const std::uint8_t* bytes, std::size_t n)
{
    while (n > 0) {
        const std::size_t chunk = std::min(n, std::size_t(kHistorySize - m_historyWrite));
        std::copy_n(bytes, chunk, m_history.get() + m_historyWrite);
        bytes += chunk;
        n -= chunk;
        m_historyWrite += int(chunk);
        if (m_historyWrite > kHistorySize - 1) {
            m_historyWrite = 0;
            m_historyWrapped = true;
            ++m_historyLaps;
        }
    }
    updateHistoryOldest();
}

void LeadSamples::updateHistoryOldest()
{
    if (m_historyWrapped) {
        m_historyOldest = m_historyWrite + 1;
        if (m_historyOldest >= kHistorySize)
            m_historyOldest = 0;
    } else {
        m_historyOldest = 0;
    }
}

void LeadSamples::rebuildFromHistory()
{
    m_count = 0;
    resetDecoder();
    if (!m_decoder)
        return;
    // Decoding the history again is not reception: the figures stay as they were.
    const CaptureIntegrity received = m_integrity;
    // Positions come from this store or from a file's length; keep them inside the ring.
    const int from = std::clamp(m_historyOldest, 0, kHistorySize - 1);
    const int to = std::clamp(m_historyWrite, 0, kHistorySize - 1);
    if (from <= to) {
        m_decoder->decodeBytes(m_history.get() + from, std::size_t(to - from));
    } else {
        m_decoder->decodeBytes(m_history.get() + from, std::size_t(kHistorySize - from));
        m_decoder->decodeBytes(m_history.get(), std::size_t(to));
    }
    m_integrity = received;
}

std::int64_t LeadSamples::storedBytes() const
{
    // A reset leaves the write position at 1.
    return m_storedBase + m_historyLaps * kHistorySize + m_historyWrite - 1;
}

void LeadSamples::resetIntegrity()
{
    m_integrity = {};
    m_lastLossAt = -1;
}

void LeadSamples::markGap()
{
    m_lastLossAt = storedBytes();
}

bool LeadSamples::recordingHasGaps() const
{
    if (m_lastLossAt < 0)
        return false;
    // The stored bytes a rebuild decodes: one less than the ring once it wrapped, else those
    // stored since the reset.
    const std::int64_t end = storedBytes();
    const std::int64_t first = m_historyWrapped ? end - (kHistorySize - 1) : m_storedBase;
    return m_lastLossAt > first && m_lastLossAt < end;
}

int LeadSamples::recordingSize() const
{
    if (m_historyWrapped)
        return kHistorySize;
    return std::clamp(m_historyWrite, 0, kHistorySize - 1) + 1;
}

void LeadSamples::copyRecording(std::uint8_t* out, int n) const
{
    // Unwrapped, the oldest byte is at position 0; wrapped, one past the write position.
    n = std::clamp(n, 0, recordingSize());
    const int from = m_historyWrapped ? std::clamp(m_historyOldest, 0, kHistorySize - 1) : 0;
    const int first = std::min(n, kHistorySize - from);
    std::copy_n(m_history.get() + from, first, out);
    std::copy_n(m_history.get(), n - first, out + first);
}

void LeadSamples::loadRecording(const std::uint8_t* bytes, int n)
{
    n = std::clamp(n, 0, kHistorySize);
    std::copy_n(bytes, n, m_history.get());
    m_historyWrite = std::min(n, kReplayLimit);
    m_historyOldest = 0;
    m_historyWrapped = false;
    m_historyLaps = 0;
    // A stored recording carries no figures of its reception.
    resetIntegrity();
}

void LeadSamples::clearRecording()
{
    m_historyWrite = 1;
    m_historyOldest = 0;
    m_historyWrapped = false;
    m_historyLaps = 0;
    resetIntegrity();
    clearFirstSamples();
}

void LeadSamples::clearSamples()
{
    std::fill_n(m_lead.get(), kLeadCount * kSamplesPerLead, 0);
    m_count = 0;
}

void LeadSamples::resetForAcquisition()
{
    // The stream goes on: bytes lost before this reset lie before the new recording.
    m_storedBase = storedBytes();
    m_historyLaps = 0;
    m_historyWrite = 1;
    m_historyOldest = 0;
    m_historyWrapped = false;
    m_count = 0;
    m_framesSinceDraw = 0;
    m_readIndex = 0;
    resetDecoder();
}

void LeadSamples::resetForNewExam()
{
    resetForAcquisition();
    resetIntegrity();
    clearFirstSamples();
}

void LeadSamples::clearFirstSamples()
{
    for (int k = 0; k < kLeadCount; ++k)
        std::fill_n(m_lead.get() + k * kSamplesPerLead, kClearedOnNewExam, 0);
}

void LeadSamples::resetDecoder()
{
    if (m_decoder)
        m_decoder->resetDecoder();
}

} // namespace quorvex
