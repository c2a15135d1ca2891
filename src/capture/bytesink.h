#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvex {

// What the capture store feeds its received bytes into: the frame decoder.
class ByteSink
{
public:
    virtual ~ByteSink() = default;
    virtual void decodeByte(std::uint8_t byte) = 0;
    // The same as decodeByte for each byte in turn; a decoder may do it faster.
    virtual void decodeBytes(const std::uint8_t* bytes, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
            decodeByte(bytes[i]);
    }
    // Back to waiting for the start of a frame.
    virtual void resetDecoder() = 0;
};

} // namespace quorvex
