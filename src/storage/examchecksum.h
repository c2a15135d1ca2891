#pragma once

#include <cstdint>

namespace quorvex {

// The exam file's 32-bit checksum: a register starting at the seed takes each byte least
// significant bit first; when the register's low bit differs from the data bit the register is
// shifted right (arithmetic, the sign bit is kept) and combined with 0x04C11DB7, otherwise it is
// only shifted. No final inversion. Both checksums of a file use seed -1; no data gives -1 and
// "abc" gives -86622421.
std::int32_t examChecksum(std::int32_t seed, const std::uint8_t* data, std::uint32_t count);

// The same checksum bit by bit, as the definition reads; kept to check the fast form against.
std::int32_t examChecksumBitwise(std::int32_t seed, const std::uint8_t* data, std::uint32_t count);

} // namespace quorvex
