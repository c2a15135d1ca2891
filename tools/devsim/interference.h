#pragma once

#include "electrode.h"
#include "randomstream.h"

#include <array>
#include <cstdint>

namespace quorvex {

// What reaches the electrodes besides the heart: baseline wander and a little noise, muscle noise
// and mains pickup, each from its own random stream. The device's filters act on these alone, as
// ideal filters whose band the heart's waves lie in: the 60 Hz notch (filter bit 0) removes 60 Hz
// mains, the 40 Hz low-pass (bit 1) removes mains of 50 and 60 Hz and the noise above 40 Hz, the
// 0.5 Hz high-pass (bit 2) removes the baseline wander.
class Interference
{
public:
    struct Settings
    {
        bool noise = false; // baseline wander and a little noise
        bool muscle = false;
        int mainsHz = 0; // 0, 50 or 60
        std::uint32_t seed = 1;
    };

    static constexpr std::uint8_t kNotch60 = 0x01;
    static constexpr std::uint8_t kLowPass40 = 0x02;
    static constexpr std::uint8_t kHighPass05 = 0x04;

    explicit Interference(const Settings& settings);

    bool active() const { return m_settings.noise || m_settings.muscle || m_settings.mainsHz != 0; }
    // The next sample (1/240 s) at each electrode, mV, with the filters of filterMask.
    ElectrodeValues next(std::uint8_t filterMask);

private:
    Settings m_settings;
    RandomStream m_noiseRandom;
    RandomStream m_muscleRandom;
    long long m_sample = 0;
    double m_mainsPhase = 0.0;
    std::array<double, kElectrodeCount> m_wanderPhase{};
    std::array<double, kElectrodeCount> m_slowWanderPhase{};
    ElectrodeValues m_lastMuscle{};
    // State of the 40 Hz low-pass on the broadband noise of each electrode.
    std::array<std::array<double, 2>, kElectrodeCount> m_lowPass{};
};

} // namespace quorvex
