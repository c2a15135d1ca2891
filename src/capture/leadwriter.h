#pragma once

#include "capture/leadsamples.h"

#include <cstdint>

namespace quorvex {

// The frame decoder's hold on the capture store: the samples of the frame being received, and the
// frame committed or dropped; nothing else of the store changes through it. The calls are inline:
// the decoder writes each sample straight into the lead arrays.
class LeadWriter
{
public:
    // Not explicit: whoever owns a store hands it to its decoder as the decoder's writer.
    LeadWriter(LeadSamples& samples) : m_samples(&samples) {} // NOLINT(google-explicit-constructor)

    void setPendingSample(int leadIndex, std::int32_t value)
    {
        m_samples->setPendingSample(leadIndex, value);
    }
    void commitFrame() { m_samples->commitFrame(); }
    void dropFrame() { m_samples->dropFrame(); }

private:
    LeadSamples* m_samples;
};

} // namespace quorvex
