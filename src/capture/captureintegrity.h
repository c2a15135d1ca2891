#pragma once

#include <cstdint>

namespace quorvex {

// How much of the device's stream reached the capture store since acquisition was started: the
// figures of the engineering panel and of `quorvex-cli decode`.
struct CaptureIntegrity
{
    // Frames whose checksum matched and that were committed.
    std::int64_t framesReceived = 0;
    // Frames begun but not committed: a wrong checksum, or cut short by a start byte.
    std::int64_t framesDropped = 0;
    // Bytes overwritten in the receive ring before the acquisition tick could read them.
    std::int64_t bytesLost = 0;
};

} // namespace quorvex
