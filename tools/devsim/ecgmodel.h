#pragma once

#include "capture/leadset.h"
#include "randomstream.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace quorvex {

// What the simulated patient's heart looks like.
struct EcgSettings
{
    double heartRate = 72.0;        // mean rate, beats per minute
    double axisDeg = 60.0;          // frontal QRS axis, from the net QRS deflections of D1 and aVF
    std::optional<double> tAxisDeg; // frontal T axis; unset, it follows the QRS axis
    double qtMs = 0.0;              // QT interval; 0 takes it from the rate (QTc 400 ms by Bazett)
    double stMv = 0.0;              // ST shift in the leads of stLeads
    std::uint16_t stLeads = 0;      // bit k set: lead k (only D1, D2 and V1..V6) carries the ST shift
    double ectopicShare = 0.0;      // chance that a sinus beat gives way to a premature ventricular one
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

// Where the model drew the waves of one beat, in seconds from the first sample of the stream.
struct BeatTimes
{
    bool ventricular = false; // premature ventricular beat: no P wave, pOn and pEnd unused
    double pOn = 0.0;
    double pEnd = 0.0;
    double qrsOn = 0.0;
    double sEnd = 0.0; // the J point
    double tOn = 0.0;
    double tEnd = 0.0;
    double r = 0.0; // R peak

    double start() const { return ventricular ? qrsOn : pOn; }
};

// A synthetic ECG after the model of McSharry et al. (2003): the heart vector X, Y, Z is a sum of
// P, Q, R, S and T events whose times follow a rate with beat-to-beat variability of a two-peak
// spectrum (Mayer waves near 0.1 Hz and respiration near 0.25 Hz); Dower's transform takes X, Y, Z
// to the standard leads. Each event is a smooth bump of finite width, so every wave has an exact
// onset and end (the ground truth of a run) and the segments between waves lie exactly on the
// baseline. PR, QT, the ST segment and the T wave follow the mean rate; QRS does not.
class EcgModel
{
public:
    explicit EcgModel(const EcgSettings& settings);

    // Empty when the settings can make a heart; otherwise what is wrong with them.
    static std::string checkSettings(const EcgSettings& settings);

    // The next sample, 1/240 s after the one before; the first is at time 0.
    IndependentLeads next();

    // The twelve leads as the device sends them: counts at countsPerMv, centred at 512 and
    // clipped to 0..1023, D3, aVR, aVL and aVF computed from the rounded D1 and D2.
    static PerLead<int> toCounts(const IndependentLeads& mv, int countsPerMv);

    // Keeps the times of every beat drawn from now on (P onset at or after the current sample).
    void recordBeats() { m_recording = true; }
    const std::vector<BeatTimes>& beats() const { return m_beats; }

    // The axis the QRS of one sinus beat shows, from the net deflections of D1 and aVF.
    double templateAxisDeg() const;
    double qtSeconds() const { return m_qt; }

private:
    static constexpr int kHrvComponents = 12;

    // One event of the heart vector: it leaves the baseline at on, peaks at peak and is back on
    // the baseline at end, with the height xyz in each of X, Y and Z (mV).
    struct Wave
    {
        double on = 0.0;
        double peak = 0.0;
        double end = 0.0;
        std::array<double, 3> xyz{};
    };
    // A beat as it is drawn: its waves in absolute time, and the ST shift's envelope.
    struct DrawnBeat
    {
        std::array<Wave, 5> waves{};
        int waveCount = 0;
        bool stShift = false;
        std::array<double, 4> stRamp{}; // rise start, rise end, fall start, fall end, s
        double start = 0.0;
        double end = 0.0;
    };
    enum SinusWave
    {
        P,
        Q,
        R,
        S,
        T,
        kSinusWaves
    };

    double rrAt(double t) const;
    void scheduleNextSlot();
    void addSinusBeat(double r, bool conducted);
    void addVentricularBeat(double r);
    void setFrontal(Wave& wave, double angleDeg, double magnitude) const;
    void rotateQrsAxis(double targetDeg);

    EcgSettings m_settings;
    RandomStream m_heartRandom;
    RandomStream m_ectopicRandom;
    double m_rr0 = 1.0; // mean RR interval, s
    double m_qt = 0.4;
    // One sinus beat with R at 0; the ST shift's envelope relative to R.
    std::array<Wave, kSinusWaves> m_sinus{};
    std::array<double, 4> m_stRamp{};
    // One premature ventricular beat with its main deflection at 0: two QRS events and T.
    std::array<Wave, 3> m_ventricular{};

    // Rate variability: sum of sinusoids with random phases.
    std::array<double, kHrvComponents> m_hrvFreq{};
    std::array<double, kHrvComponents> m_hrvAmp{};
    std::array<double, kHrvComponents> m_hrvPhase{};

    long long m_sample = 0;
    double m_lastSinusR = 0.0; // R of the latest sinus slot scheduled
    bool m_lastWasPremature = false;
    std::deque<DrawnBeat> m_drawn;
    bool m_recording = false;
    std::vector<BeatTimes> m_beats;
};

} // namespace quorvex
