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

void CapturePipeline::finishRecording()
{
    m_samples.rebuildFromHistory();
}

} // namespace quorvex
