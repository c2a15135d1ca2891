#include "capture/leadsamples.h"
#include "delineation/delineator.h"
#include "measurement/automaticmeasurement.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

// Feeds arbitrary sample arrays (two bytes a sample, twelve leads a frame, up to 2400 frames) to the
// delineation and the placing of the marks: a result or a reason, never a crash, and every position
// a finite number in the order of the waves.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quorvex;
    static LeadSamples samples;
    constexpr std::size_t kFrameBytes = 2 * kLeadCount;
    const int frames = int(std::min<std::size_t>(size / kFrameBytes, 2400));
    for (int i = 0; i < frames; ++i) {
        for (int k = 0; k < kLeadCount; ++k) {
            const std::size_t at = std::size_t(i) * kFrameBytes + std::size_t(k) * 2;
            samples.lead()[k * LeadSamples::kSamplesPerLead + i] = (data[at] | (data[at + 1] << 8)) & 0x3FF;
        }
    }
    const auto d = Delineator().delineate(samples, frames, 100);
    if (!d.ok())
        return 0;
    for (const BeatWaves& b : d.value().beats) {
        if (!std::isfinite(b.qrsOn) || !std::isfinite(b.qrsEnd) || !std::isfinite(b.r) || b.qrsEnd < b.qrsOn)
            std::abort();
        if (b.hasP() && (!std::isfinite(*b.pOn) || *b.pEnd < *b.pOn || *b.pEnd > b.qrsOn + 1.0))
            std::abort();
        if (b.hasT() && (!std::isfinite(*b.tEnd) || *b.tEnd < *b.tOn || *b.tOn < b.qrsEnd - 1.0))
            std::abort();
    }
    const auto marks = AutomaticMeasurement(samples).place(d.value(), Lead::D2);
    if (marks.ok()) {
        for (const auto& p : marks.value().intervals) {
            if (p.x() < 0 || p.x() >= frames)
                std::abort();
        }
    }
    return 0;
}
