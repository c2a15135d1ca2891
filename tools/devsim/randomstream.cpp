#include "randomstream.h"

#include <cmath>
#include <numbers>

namespace quorvex {

namespace {
// SplitMix64's finaliser: nearby seeds and purposes give unrelated streams.
std::uint32_t mix(std::uint32_t seed, RandomPurpose purpose)
{
    std::uint64_t z = (std::uint64_t(seed) << 8 | std::uint64_t(purpose)) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return std::uint32_t(z ^ (z >> 32));
}
} // namespace

RandomStream::RandomStream(std::uint32_t seed, RandomPurpose purpose) : m_engine(mix(seed, purpose)) {}

double RandomStream::uniform()
{
    return double(m_engine() >> 8) * (1.0 / 16777216.0);
}

double RandomStream::gaussian()
{
    const double u1 = 1.0 - uniform();
    const double u2 = uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

} // namespace quorvex
