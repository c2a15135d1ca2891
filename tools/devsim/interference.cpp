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
// The breathing-like wander at each electrode, as a share of its peak: RA 0, LA 0.6, LL 1 and each
// chest electrode the Wilson terminal's 0.53 plus its lead's share, so D2, V3 and V4 show the full
// peak, D1 0.6, D3 0.4, aVR 0.8, aVL 0.1, aVF 0.7, V1 0.6, V2 0.8, V5 0.9 and V6 0.7.
constexpr double kWilsonShare = (0.0 + 0.6 + 1.0) / 3.0;
constexpr ElectrodeValues kWanderShare = {
    0.0,
    0.6,
    1.0,
    kWilsonShare + 0.6,
    kWilsonShare + 0.8,
    kWilsonShare + 1.0,
    kWilsonShare + 1.0,
    kWilsonShare + 0.9,
    kWilsonShare + 0.7,
};
// Breaths at 0.22..0.32 per second whose rate swings by 0.05 Hz over 25..50 s, so the wander stays
// within 0.17..0.37 Hz; the depth varies between 70 % and 100 % of the peak.
constexpr double kDepthSwing = 0.15;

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
    RandomStream breath(settings.seed, RandomPurpose::Wander);
    m_breathHz = 0.22 + 0.1 * breath.uniform();
    m_breathModulationHz = 0.02 + 0.02 * breath.uniform();
    m_depthModulationHz = 0.03 + 0.03 * breath.uniform();
    for (double& phase : m_breathPhase)
        phase = 2.0 * kPi * breath.uniform();
}

double Interference::breathing(double t) const
{
    const double phase = 2.0 * kPi * m_breathHz * t +
                         m_breathSwingHz / m_breathModulationHz *
                             std::sin(2.0 * kPi * m_breathModulationHz * t + m_breathPhase[1]) +
                         m_breathPhase[0];
    const double depth =
        1.0 - kDepthSwing + kDepthSwing * std::cos(2.0 * kPi * m_depthModulationHz * t + m_breathPhase[2]);
    return depth * std::sin(phase);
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
    if (m_settings.wanderMv > 0.0 && !(filterMask & kHighPass05)) {
        const double wander = m_settings.wanderMv * breathing(t);
        for (int e = 0; e < kElectrodeCount; ++e)
            out[e] += kWanderShare[e] * wander;
    }
    return out;
}

} // namespace quorvex
