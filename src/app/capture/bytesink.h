#pragma once

#include <cstdint>

namespace quorvex {

// What the capture store feeds its received bytes into: the frame decoder.
class ByteSink
{
public:
    virtual ~ByteSink() = default;
    virtual void decodeByte(std::uint8_t byte) = 0;
    // Back to waiting for the start of a frame.
    virtual void resetDecoder() = 0;
};

} // namespace quorvex
