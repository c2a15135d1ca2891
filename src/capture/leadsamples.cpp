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
    // No overflow test: a reader more than 5000 bytes behind loses data and resynchronises.
    // Copied a contiguous run at a time; the same as storing byte by byte and wrapping at 5000.
    while (n > 0) {
        const std::size_t run = std::min(n, std::size_t(kRxSize - rxWrite));
        std::copy_n(bytes, run, m_rx.get() + rxWrite);
        bytes += run;
        n -= run;
        rxWrite += int(run);
        if (rxWrite >= kRxSize) {
            rxSize = kRxSize;
            rxWrite = 0;
        }
    }
}

void LeadSamples::drainOne()
{
    const std::uint8_t byte = m_rx[rxRead];
    if (++rxRead >= rxSize)
        rxRead = 0;
    storeHistory(byte);
    if (m_decoder)
        m_decoder->decodeByte(byte);
}

void LeadSamples::drainAll()
{
    // The same as drainOne() in a loop, one contiguous run of the ring at a time.
    while (rxRead != rxWrite) {
        const int end = rxWrite > rxRead ? rxWrite : rxSize;
        const std::uint8_t* run = m_rx.get() + rxRead;
        const std::size_t n = std::size_t(std::max(end - rxRead, 0));
        if (n == 0) { // a read index at or beyond the wrap limit goes back to the start
            rxRead = 0;
            continue;
        }
        rxRead = end >= rxSize ? 0 : end;
        storeHistory(run, n);
        if (m_decoder)
            m_decoder->decodeBytes(run, n);
    }
}

void LeadSamples::resetReceiveRing()
{
    rxRead = 0;
    rxWrite = 0;
    rxSize = kRxSize;
}

void LeadSamples::storeHistory(std::uint8_t byte)
{
    m_history[historyWrite] = byte;
    if (++historyWrite > kHistorySize - 1) {
        historyWrite = 0;
        historyWrapped = true;
    }
    updateHistoryOldest();
}

void LeadSamples::storeHistory(const std::uint8_t* bytes, std::size_t n)
{
    while (n > 0) {
        const std::size_t chunk = std::min(n, std::size_t(kHistorySize - historyWrite));
        std::copy_n(bytes, chunk, m_history.get() + historyWrite);
        bytes += chunk;
        n -= chunk;
        historyWrite += int(chunk);
        if (historyWrite > kHistorySize - 1) {
            historyWrite = 0;
            historyWrapped = true;
        }
    }
    updateHistoryOldest();
}

void LeadSamples::updateHistoryOldest()
{
    if (historyWrapped) {
        historyOldest = historyWrite + 1;
        if (historyOldest >= kHistorySize)
            historyOldest = 0;
    } else {
        historyOldest = 0;
    }
}

void LeadSamples::rebuildFromHistory()
{
    count = 0;
    resetDecoder();
    if (!m_decoder)
        return;
    // Positions come from this store or from a file's length; keep them inside the ring.
    const int from = std::clamp(historyOldest, 0, kHistorySize - 1);
    const int to = std::clamp(historyWrite, 0, kHistorySize - 1);
    if (from <= to) {
        m_decoder->decodeBytes(m_history.get() + from, std::size_t(to - from));
    } else {
        m_decoder->decodeBytes(m_history.get() + from, std::size_t(kHistorySize - from));
        m_decoder->decodeBytes(m_history.get(), std::size_t(to));
    }
}

void LeadSamples::resetForAcquisition()
{
    historyWrite = 1;
    historyOldest = 0;
    historyWrapped = false;
    count = 0;
    framesSinceDraw = 0;
    readIndex = 0;
    resetDecoder();
}

void LeadSamples::resetForNewExam()
{
    resetForAcquisition();
    for (int k = 0; k < kLeadCount; ++k)
        std::fill_n(m_lead.get() + k * kSamplesPerLead, kClearedOnNewExam, 0);
}

void LeadSamples::resetDecoder()
{
    if (m_decoder)
        m_decoder->resetDecoder();
}

} // namespace quorvex
