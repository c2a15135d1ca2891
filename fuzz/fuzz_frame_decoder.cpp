// Feeds arbitrary bytes through the acquisition path as the serial port would deliver them, with the
// frame variant and block sizes taken from the input, then rebuilds the recording from history.
#include "acquisition/framedecoder.h"
#include "acquisition/framelistener.h"
#include "capture/leadsamples.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace quorvex;

namespace {
struct FrameCounter : FrameListener
{
    void frameSeen() override { ++frames; }
    int frames = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static LeadSamples samples;
    static DeviceStatus status;
    static FrameDecoder decoder(samples, status);
    static FrameCounter counter;
    if (size < 2)
        return 0;
    samples.setDecoder(&decoder);
    decoder.setFrameListener(&counter);
    decoder.setVariant(data[0] & 1 ? FrameVariant::Tilde : FrameVariant::Colon);
    const std::size_t block = std::size_t(data[1]) * 31 + 1;
    data += 2;
    size -= 2;

    samples.resetReceiveRing();
    samples.resetForAcquisition();
    for (std::size_t at = 0; at < size; at += block) {
        const std::size_t n = size - at < block ? size - at : block;
        samples.appendReceived(data + at, n);
        // Sometimes let the reader fall behind, as a slow tick would.
        if ((at / block) % 3 != 2)
            samples.drainAll();
        if (samples.count() > LeadSamples::kMaxFrames || samples.count() < 0)
            std::abort();
    }
    samples.drainAll();
    samples.rebuildFromHistory();
    if (samples.count() > LeadSamples::kMaxFrames || samples.count() < 0)
        std::abort();
    for (int k = 0; k < kLeadCount; ++k) {
        for (int i = 0; i < samples.count(); ++i) {
            if (samples.sample(k, i) < 0 || samples.sample(k, i) > 1023)
                std::abort();
        }
    }
    return 0;
}
