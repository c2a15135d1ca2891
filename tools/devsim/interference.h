#pragma once

#include "electrode.h"
#include "randomstream.h"

#include <array>
#include <cstdint>

namespace quorvex {

// What reaches the electrodes besides the heart: baseline wander and a little noise, muscle noise,
// mains pickup and a breathing-like wandering baseline of a chosen size, each from its own random
// stream. The device's filters act on these alone, as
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
        int mainsHz = 0;       // 0, 50 or 60
        double wanderMv = 0.0; // peak of the breathing-like wander; 0 none
        std::uint32_t seed = 1;
    };

    static constexpr std::uint8_t kNotch60 = 0x01;
    static constexpr std::uint8_t kLowPass40 = 0x02;
    static constexpr std::uint8_t kHighPass05 = 0x04;

    explicit Interference(const Settings& settings);

    bool active() const
    {
        return m_settings.noise || m_settings.muscle || m_settings.mainsHz != 0 || m_settings.wanderMv > 0.0;
    }
    // The next sample (1/240 s) at each electrode, mV, with the filters of filterMask.
    ElectrodeValues next(std::uint8_t filterMask);

private:
    // The breathing-like wander at time t (s), at most 1 at its deepest.
    double breathing(double t) const;

    Settings m_settings;
    RandomStream m_noiseRandom;
    RandomStream m_muscleRandom;
    long long m_sample = 0;
    double m_mainsPhase = 0.0;
    std::array<double, kElectrodeCount> m_wanderPhase{};
    std::array<double, kElectrodeCount> m_slowWanderPhase{};
    ElectrodeValues m_lastMuscle{};
    // The breathing: its mean rate, how far and how fast the rate swings, how fast the depth
    // varies, and the phases of the breath, of its rate and of its depth.
    double m_breathHz = 0.25;
    double m_breathSwingHz = 0.05;
    double m_breathModulationHz = 0.03;
    double m_depthModulationHz = 0.04;
    std::array<double, 3> m_breathPhase{};
    // State of the 40 Hz low-pass on the broadband noise of each electrode.
    std::array<std::array<double, 2>, kElectrodeCount> m_lowPass{};
};

} // namespace quorvex
