#include "acquisition/capturepipeline.h"

#include <algorithm>

namespace quorvex {

CapturePipeline::CapturePipeline() : m_decoder(m_samples, m_status)
{
    m_samples.setDecoder(&m_decoder);
}

void CapturePipeline::beginRecording()
{
    m_samples.resetReceiveRing();
    m_samples.resetForAcquisition();
    m_samples.resetIntegrity();
    m_status = {};
}

void CapturePipeline::feed(const std::uint8_t* bytes, std::size_t n)
{
    while (n > 0) {
        const std::size_t block = std::min(n, kFeedBlock);
        m_samples.appendReceived(bytes, block);
        m_samples.drainAll();
        bytes += block;
        n -= block;
    }
}

domain::Recording CapturePipeline::recording() const
{
    domain::Recording r;
    r.bytes = QByteArray(m_samples.recordingSize(), Qt::Uninitialized);
    m_samples.copyRecording(reinterpret_cast<std::uint8_t*>(r.bytes.data()));
    return r;
}

void CapturePipeline::loadRecording(const std::optional<domain::Recording>& recording)
{
    if (recording)
        m_samples.loadRecording(reinterpret_cast<const std::uint8_t*>(recording->bytes.constData()),
                                int(std::min<qsizetype>(recording->bytes.size(), LeadSamples::kHistorySize)));
    else
        m_samples.clearRecording();
    m_samples.rebuildFromHistory();
}

} // namespace quorvex
