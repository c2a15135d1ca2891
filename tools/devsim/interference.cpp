#include "interference.h"

#include "capture/leadset.h"

#include <cmath>
#include <numbers>

namespace quorvex {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kSampleSeconds = 1.0 / kSamplesPerSecond;

constexpr double kWanderMv = 0.05;     // respiration, 0.22 Hz
constexpr double kSlowWanderMv = 0.04; // 0.05 Hz
constexpr double kNoiseMv = 0.008;     // deviation of the little noise at each electrode
// Muscle noise is strongest on the limbs; first differences of white noise keep it above ~20 Hz.
constexpr double kLimbMuscleMv = 0.03;
constexpr double kChestMuscleMv = 0.015;
// Mains pickup at each electrode: unequal contact makes it show in every lead.
constexpr ElectrodeValues kMainsMv = {0.20, 0.05, 0.12, 0.25, 0.0, 0.22, 0.02, 0.25, 0.0};

// Second-order Butterworth low-pass at 40 Hz for 240 samples per second, by the bilinear transform.
struct LowPassCoefficients
{
    double b0, b1, b2, a1, a2;
};

LowPassCoefficients lowPass40()
{
    const double k = std::tan(kPi * 40.0 / 240.0);
    const double norm = 1.0 / (1.0 + std::numbers::sqrt2 * k + k * k);
    const double b0 = k * k * norm;
    return {b0, 2.0 * b0, b0, 2.0 * (k * k - 1.0) * norm, (1.0 - std::numbers::sqrt2 * k + k * k) * norm};
}
} // namespace

Interference::Interference(const Settings& settings)
    : m_settings(settings), m_noiseRandom(settings.seed, RandomPurpose::Noise),
      m_muscleRandom(settings.seed, RandomPurpose::Muscle)
{
    for (int e = 0; e < kElectrodeCount; ++e) {
        m_wanderPhase[e] = 2.0 * kPi * m_noiseRandom.uniform();
        m_slowWanderPhase[e] = 2.0 * kPi * m_noiseRandom.uniform();
    }
    RandomStream mains(settings.seed, RandomPurpose::Mains);
    m_mainsPhase = 2.0 * kPi * mains.uniform();
    for (int e = 0; e < kElectrodeCount; ++e)
        m_lastMuscle[e] = m_muscleRandom.gaussian();
}

ElectrodeValues Interference::next(std::uint8_t filterMask)
{
    static const LowPassCoefficients lp = lowPass40();
    const double t = double(m_sample) * kSampleSeconds;
    ++m_sample;
    ElectrodeValues out{};
    if (!active())
        return out;

    const bool mainsShown = m_settings.mainsHz != 0 && !(filterMask & kLowPass40) &&
                            !(m_settings.mainsHz == 60 && (filterMask & kNotch60));
    const double mains = mainsShown ? std::sin(2.0 * kPi * m_settings.mainsHz * t + m_mainsPhase) : 0.0;
    const double wander = 2.0 * kPi * 0.22 * t;
    const double slowWander = 2.0 * kPi * 0.05 * t;
    for (int e = 0; e < kElectrodeCount; ++e) {
        double broadband = 0.0;
        if (m_settings.noise) {
            broadband += kNoiseMv * m_noiseRandom.gaussian();
            if (!(filterMask & kHighPass05)) {
                out[e] += kWanderMv * std::sin(wander + m_wanderPhase[e]) +
                          kSlowWanderMv * std::sin(slowWander + m_slowWanderPhase[e]);
            }
        }
        if (m_settings.muscle) {
            const double draw = m_muscleRandom.gaussian();
            const double level = e < electrodeIndex(Electrode::V1) ? kLimbMuscleMv : kChestMuscleMv;
            broadband += level * (draw - m_lastMuscle[e]) / std::numbers::sqrt2;
            m_lastMuscle[e] = draw;
        }
        // The low-pass runs all the time, so switching it on or off leaves no step.
        std::array<double, 2>& z = m_lowPass[e];
        const double filtered = lp.b0 * broadband + z[0];
        z[0] = lp.b1 * broadband - lp.a1 * filtered + z[1];
        z[1] = lp.b2 * broadband - lp.a2 * filtered;
        out[e] += (filterMask & kLowPass40) ? filtered : broadband;
        out[e] += kMainsMv[e] * mains;
    }
    return out;
}

} // namespace quorvex
