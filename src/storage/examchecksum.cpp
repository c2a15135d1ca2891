#include "storage/examchecksum.h"

#include <array>

namespace quorvex {

namespace {

constexpr std::uint32_t kPolynomial = 0x04C11DB7u;

// One bit step on the register's bit pattern. Signed right shift is arithmetic in C++20; it is
// spelt out on the unsigned pattern so that the step also runs at compile time.
constexpr std::uint32_t step(std::uint32_t h, std::uint32_t bit)
{
    const std::uint32_t shifted = (h >> 1) | (h & 0x80000000u);
    return ((h ^ bit) & 1u) ? shifted ^ kPolynomial : shifted;
}

// The polynomial's top bit is 0, so the eight steps of one byte never change the sign bit that
// the arithmetic shift copies down; what they add depends only on the low byte of h ^ a. One
// table lookup therefore replaces the eight steps: h = asr8(h) ^ table[(h ^ a) & 0xFF].
constexpr std::array<std::uint32_t, 256> makeTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t h = i;
        for (int k = 0; k < 8; ++k)
            h = step(h, 0);
        table[i] = h;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kTable = makeTable();

} // namespace

std::int32_t examChecksum(std::int32_t seed, const std::uint8_t* data, std::uint32_t count)
{
    std::int32_t h = seed;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t index = (std::uint32_t(h) ^ data[i]) & 0xFFu;
        h = std::int32_t(std::uint32_t(h >> 8) ^ kTable[index]);
    }
    return h;
}

std::int32_t examChecksumBitwise(std::int32_t seed, const std::uint8_t* data, std::uint32_t count)
{
    std::uint32_t h = std::uint32_t(seed);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t a = data[i];
        for (int k = 0; k < 8; ++k) {
            h = step(h, a & 1u);
            a >>= 1;
        }
    }
    return std::int32_t(h);
}

} // namespace quorvex
