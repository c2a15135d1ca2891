#pragma once

#include <cstdint>
#include <random>

namespace quorvex {

// What a stream of random numbers is for. Each purpose has its own stream drawn from the one seed,
// so adding noise or a fault never changes the heart, and one fault never shifts another's draws.
enum class RandomPurpose : std::uint32_t
{
    Heart = 1,     // rate variability
    Ectopic = 2,   // which beats are premature and how early
    Noise = 3,     // baseline wander and the little noise
    Muscle = 4,    // muscle noise
    Mains = 5,     // phase of the mains pickup
    Frames = 6,    // lost and damaged frames
    Amplifier = 7, // the amplifiers' own noise
    Atria = 8,     // atrial fibrillation: its waves and the ventricular response
    Wander = 9,    // the wandering baseline of --baseline-wander
};

class RandomStream
{
public:
    RandomStream(std::uint32_t seed, RandomPurpose purpose);

    // From the generator's bits directly, so a seed gives the same numbers with every library.
    double uniform();  // [0, 1)
    double gaussian(); // mean 0, deviation 1

private:
    std::mt19937 m_engine;
};

} // namespace quorvex
