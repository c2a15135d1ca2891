#pragma once

#include "capture/leadset.h"

#include <array>
#include <cstdint>
#include <random>
#include <string>

namespace quorvex {

// What the simulated patient's heart looks like.
struct EcgSettings
{
    double heartRate = 72.0;   // mean rate, beats per minute
    double axisDeg = 60.0;     // frontal QRS axis, from the net QRS deflections of D1 and aVF
    double qtMs = 0.0;         // QT interval; 0 takes it from the rate (QTc 400 ms by Bazett)
    double stMv = 0.0;         // ST shift in the leads of stLeads
    std::uint16_t stLeads = 0; // bit k set: lead k (only D1, D2 and V1..V6) carries the ST shift
    bool noise = false;        // baseline wander and a little noise
    std::uint32_t seed = 1;
};

// One sample of the eight independent leads, in millivolts; the other four are derived from D1
// and D2 after rounding to counts so that Einthoven's and Goldberger's relations hold exactly.
struct IndependentLeads
{
    double d1 = 0.0;
    double d2 = 0.0;
    std::array<double, 6> v{}; // V1..V6
};

// A synthetic ECG after the dynamical model of McSharry et al. (2003): a point runs round a
// limit cycle at the momentary heart rate, and P, Q, R, S and T are Gaussian events at fixed
// angles of the cycle that push the output of each of the three orthogonal leads X, Y and Z. The
// rate varies beat to beat with a two-peak spectrum (Mayer waves near 0.1 Hz and respiration near
// 0.25 Hz). X, Y and Z go to the standard leads by Dower's transform.
class EcgModel
{
public:
    static constexpr int kEvents = 5; // P, Q, R, S, T

    explicit EcgModel(const EcgSettings& settings);

    // Empty when the settings can make a heart; otherwise what is wrong with them.
    static std::string checkSettings(const EcgSettings& settings);

    // Advances by one sample (1/240 s).
    IndependentLeads next();

    // The twelve leads as the device sends them: counts at countsPerMv, centred at 512 and
    // clipped to 0..1023, D3, aVR, aVL and aVF computed from the rounded D1 and D2.
    static PerLead<int> toCounts(const IndependentLeads& mv, int countsPerMv);

    // The axis the QRS of one noiseless beat shows, from the net deflections of D1 and aVF.
    double templateAxisDeg() const;
    double qtSeconds() const { return m_qt; }

private:
    double uniform();
    double gaussian();
    double rrAt(double t) const;
    double stEnvelope(double theta) const;
    void derivative(double theta, double omega, const std::array<double, 3>& z, double t,
                    std::array<double, 3>& dz) const;
    std::array<double, 3> baselineAt(double t) const;
    void rotateQrsAxis(double targetDeg);

    EcgSettings m_settings;
    std::mt19937 m_rng;
    double m_rr0 = 1.0; // mean RR interval, s
    double m_qt = 0.4;
    std::array<double, kEvents> m_theta{};              // event angles, rad, R at 0
    std::array<double, kEvents> m_width{};              // event widths, rad
    std::array<std::array<double, kEvents>, 3> m_amp{}; // X, Y, Z event heights, mV
    std::array<double, 4> m_stRamp{}; // ST envelope corners, rad: rise start/end, fall start/end

    // Rate variability: sum of sinusoids with random phases.
    static constexpr int kHrvComponents = 12;
    std::array<double, kHrvComponents> m_hrvFreq{};
    std::array<double, kHrvComponents> m_hrvAmp{};
    std::array<double, kHrvComponents> m_hrvPhase{};
    std::array<double, 6> m_wanderPhase{};

    double m_t = 0.0;
    double m_phase = 0.0;
    std::array<double, 3> m_z{};
};

} // namespace quorvex
