#include "ecgmodel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvex {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kSampleSeconds = 1.0 / kSamplesPerSecond;

// The QRS of a sinus beat in seconds from R: Q, R and S overlap; QRS lasts 88 ms at every rate.
constexpr double kQOn = -0.042, kQPeak = -0.022, kQEnd = -0.002;
constexpr double kROn = -0.028, kREnd = 0.028;
constexpr double kSOn = 0.002, kSPeak = 0.024, kSEnd = 0.046;
constexpr double kQrsSeconds = kSEnd - kQOn;
// The ST segment is this share of what QT leaves after QRS, never shorter than kShortestSt, so the
// ST level 60 ms after J lies on the baseline at every rate.
constexpr double kStShare = 0.38;
constexpr double kShortestSt = 0.06;
constexpr double kShortestT = 0.05;
// The T wave rises slowly and falls faster: its peak lies this far into it.
constexpr double kTRiseShare = 0.6;

// Heights in mV of the QRS events in the orthogonal leads of a normal heart; Z points to the back,
// so the septal Q goes forward (r in V1) and the late QRS backward (deep S in V1 and V2).
constexpr std::array<std::array<double, 3>, 3> kQrsAmplitudes = {{
    {-0.06, -0.04, -0.25}, // Q: X, Y, Z
    {1.10, 0.70, 0.45},    // R
    {-0.25, -0.10, 0.55},  // S
}};
// P and T: their frontal angle and size (the net deflection in the frontal plane, mV) and their
// fixed part in Z. The P axis of a sinus rhythm; T points near QRS, within a normal QRS-T angle.
constexpr double kPAxisDeg = 55.0;
constexpr double kPMagnitude = 0.12, kPZ = -0.03;
constexpr double kTMagnitude = 0.25, kTZ = -0.15;
constexpr double kQrsTAngleDeg = 15.0;

// A premature ventricular beat from the right ventricle's outflow tract: wide (145 ms), tall in the
// inferior leads, QS in V1, with a T wave opposite to its QRS.
constexpr double kVQrsOn = -0.070, kVSEnd = 0.075;
constexpr std::array<double, 3> kVFirst = {0.6, 1.1, 1.0};
constexpr std::array<double, 3> kVSecond = {0.45, 0.45, 0.35};
constexpr std::array<double, 3> kVT = {-0.25, -0.3, -0.3};

// The frontal plane as D1 and aVF see it: (D1, aVF) = M (X, Y) + c Z.
constexpr double kM11 = 0.632, kM12 = -0.235, kC1 = 0.059;
constexpr double kM21 = 0.235 - 0.632 / 2, kM22 = 1.066 + 0.235 / 2, kC2 = -0.132 - 0.059 / 2;
constexpr double kDet = kM11 * kM22 - kM12 * kM21;

double wrapDegrees(double d)
{
    d = std::fmod(d + 180.0, 360.0);
    if (d < 0)
        d += 360.0;
    return d - 180.0;
}

double smoothStep(double edge0, double edge1, double x)
{
    if (edge1 <= edge0)
        return x >= edge1 ? 1.0 : 0.0;
    const double u = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return u * u * (3.0 - 2.0 * u);
}

// Dower's transform from X, Y, Z to D1, D2 and V1..V6.
IndependentLeads dower(const std::array<double, 3>& xyz)
{
    const double x = xyz[0], y = xyz[1], z = xyz[2];
    IndependentLeads l;
    l.d1 = 0.632 * x - 0.235 * y + 0.059 * z;
    l.d2 = 0.235 * x + 1.066 * y - 0.132 * z;
    l.v[0] = -0.515 * x + 0.157 * y - 0.917 * z;
    l.v[1] = 0.044 * x + 0.164 * y - 1.387 * z;
    l.v[2] = 0.882 * x + 0.098 * y - 1.277 * z;
    l.v[3] = 1.213 * x + 0.127 * y - 0.601 * z;
    l.v[4] = 1.125 * x + 0.127 * y - 0.086 * z;
    l.v[5] = 0.831 * x + 0.076 * y + 0.230 * z;
    return l;
}

// Rate dependence at the mean RR interval (s): PR shortens a little as the rate rises, P a little
// less; QT follows Bazett's formula for a QTc of 400 ms unless set.
double prFor(double rr)
{
    return std::clamp(0.16 + 0.04 * (rr - 1.0), 0.12, 0.18);
}

double pDurationFor(double rr)
{
    return std::clamp(0.08 + 0.02 * rr, 0.085, 0.105);
}

double qtFor(const EcgSettings& s)
{
    const double rr = 60.0 / s.heartRate;
    return s.qtMs > 0 ? s.qtMs / 1000.0 : 0.4 * std::sqrt(rr);
}

double stSegmentFor(double qt)
{
    return std::max(kShortestSt, kStShare * (qt - kQrsSeconds));
}

// 0 outside the wave, 1 at its peak, a raised cosine on either side.
double bump(double on, double peak, double end, double t)
{
    if (t <= on || t >= end)
        return 0.0;
    const double u = t < peak ? (peak - t) / (peak - on) : (t - peak) / (end - peak);
    const double c = std::cos(0.5 * kPi * u);
    return c * c;
}
} // namespace

std::string EcgModel::checkSettings(const EcgSettings& s)
{
    if (!(s.heartRate >= 30.0 && s.heartRate <= 200.0))
        return "heart rate must be between 30 and 200 bpm";
    if (s.qtMs != 0.0 && !(s.qtMs >= 200.0 && s.qtMs <= 700.0))
        return "QT must be between 200 and 700 ms";
    const double rr = 60.0 / s.heartRate;
    const double qt = qtFor(s);
    if (qt - kQrsSeconds - stSegmentFor(qt) < kShortestT)
        return "QT too short: the T wave would fall into the QRS";
    if (kQOn + qt > rr - 0.05)
        return "QT too long for the heart rate: the T wave would run into the next beat";
    if (!std::isfinite(s.axisDeg))
        return "axis must be a number of degrees";
    if (s.tAxisDeg && !std::isfinite(*s.tAxisDeg))
        return "T axis must be a number of degrees";
    if (!(std::abs(s.stMv) <= 2.0))
        return "ST shift must be between -2 and 2 mV";
    const std::uint16_t derivedLimb = (1u << leadIndex(Lead::D3)) | (1u << leadIndex(Lead::aVR)) |
                                      (1u << leadIndex(Lead::aVL)) | (1u << leadIndex(Lead::aVF));
    if (s.stLeads & derivedLimb)
        return "ST shift is set on D1, D2 and V1..V6; D3, aVR, aVL and aVF follow from D1 and D2";
    if (!(s.ectopicShare >= 0.0 && s.ectopicShare <= 1.0))
        return "share of premature beats must be between 0 and 1";
    return {};
}

EcgModel::EcgModel(const EcgSettings& settings)
    : m_settings(settings), m_heartRandom(settings.seed, RandomPurpose::Heart),
      m_ectopicRandom(settings.seed, RandomPurpose::Ectopic)
{
    m_settings.heartRate = std::clamp(m_settings.heartRate, 30.0, 200.0);
    m_rr0 = 60.0 / m_settings.heartRate;
    m_qt = qtFor(m_settings);

    // The sinus beat at the mean rate.
    const double pOn = kQOn - prFor(m_rr0);
    const double pEnd = pOn + pDurationFor(m_rr0);
    const double tEnd = kQOn + m_qt;
    const double tOn = kSEnd + stSegmentFor(m_qt);
    m_sinus[P] = {pOn, 0.5 * (pOn + pEnd), pEnd, {0.0, 0.0, kPZ}};
    m_sinus[Q] = {kQOn, kQPeak, kQEnd, kQrsAmplitudes[0]};
    m_sinus[R] = {kROn, 0.0, kREnd, kQrsAmplitudes[1]};
    m_sinus[S] = {kSOn, kSPeak, kSEnd, kQrsAmplitudes[2]};
    m_sinus[T] = {tOn, tOn + kTRiseShare * (tEnd - tOn), tEnd, {0.0, 0.0, kTZ}};
    setFrontal(m_sinus[P], kPAxisDeg, kPMagnitude);
    rotateQrsAxis(m_settings.axisDeg);
    setFrontal(m_sinus[T], m_settings.tAxisDeg.value_or(m_settings.axisDeg - kQrsTAngleDeg), kTMagnitude);
    // The ST shift is there at J, holds to the T peak and fades with the T wave.
    m_stRamp = {kSEnd - 0.02, kSEnd + 0.02, m_sinus[T].peak, tEnd};

    // The premature ventricular beat; its QT is a little longer than the sinus one.
    const double vTOn = kVSEnd + 0.03;
    const double vTEnd = std::max(kVQrsOn + m_qt + 0.04, vTOn + 0.1);
    m_ventricular[0] = {kVQrsOn, 0.0, 0.045, kVFirst};
    m_ventricular[1] = {-0.01, 0.035, kVSEnd, kVSecond};
    m_ventricular[2] = {vTOn, vTOn + kTRiseShare * (vTEnd - vTOn), vTEnd, kVT};

    // Rate variability with an RR standard deviation of 2 %, one third of its power near 0.1 Hz
    // and two thirds near 0.25 Hz.
    constexpr double kRrDeviation = 0.02;
    constexpr int kHalf = kHrvComponents / 2;
    for (int k = 0; k < kHrvComponents; ++k) {
        const bool low = k < kHalf;
        const double share = low ? 1.0 / 3.0 : 2.0 / 3.0;
        m_hrvFreq[k] = std::max(0.01, (low ? 0.1 : 0.25) + 0.01 * m_heartRandom.gaussian());
        m_hrvAmp[k] = kRrDeviation * std::sqrt(2.0 * share / kHalf);
        m_hrvPhase[k] = 2.0 * kPi * m_heartRandom.uniform();
    }

    // The stream begins in the diastole of a beat whose R came 0.4 RR before it.
    m_lastSinusR = -0.4 * m_rr0 - m_rr0;
}

void EcgModel::setFrontal(Wave& wave, double angleDeg, double magnitude) const
{
    const double a = angleDeg * kPi / 180.0;
    const double z = wave.xyz[2];
    const double d1 = magnitude * std::cos(a) - kC1 * z;
    const double avf = magnitude * std::sin(a) - kC2 * z;
    wave.xyz[0] = (kM22 * d1 - kM12 * avf) / kDet;
    wave.xyz[1] = (kM11 * avf - kM21 * d1) / kDet;
}

double EcgModel::rrAt(double t) const
{
    double variation = 0.0;
    for (int k = 0; k < kHrvComponents; ++k)
        variation += m_hrvAmp[k] * std::sin(2.0 * kPi * m_hrvFreq[k] * t + m_hrvPhase[k]);
    return m_rr0 * (1.0 + variation);
}

void EcgModel::scheduleNextSlot()
{
    // The sinus node keeps its own rhythm; a premature ventricular beat takes the place of one
    // sinus beat, whose P wave still comes on time but is not conducted, and the next sinus beat
    // comes when it would have: a fully compensatory pause.
    const double previousR = m_lastSinusR;
    const double r = previousR + rrAt(previousR);
    m_lastSinusR = r;
    // Both draws every beat, so the share asked for never moves the others.
    const double chance = m_ectopicRandom.uniform();
    const double earliness = m_ectopicRandom.uniform();
    if (chance < m_settings.ectopicShare && !m_lastWasPremature) {
        const double rr = r - previousR;
        // After the T wave of the beat before, and well before the sinus beat it replaces.
        const double earliest = kQOn + m_qt + 0.01 - kVQrsOn;
        const double coupling = std::min(std::max(0.6 * rr, earliest) + 0.08 * rr * earliness, 0.9 * rr);
        addVentricularBeat(previousR + coupling);
        addSinusBeat(r, false);
        m_lastWasPremature = true;
    } else {
        addSinusBeat(r, true);
        m_lastWasPremature = false;
    }
}

void EcgModel::addSinusBeat(double r, bool conducted)
{
    DrawnBeat beat;
    const int count = conducted ? kSinusWaves : 1; // a blocked beat is its P wave alone
    for (int i = 0; i < count; ++i) {
        Wave w = m_sinus[i];
        w.on += r;
        w.peak += r;
        w.end += r;
        beat.waves[i] = w;
    }
    beat.waveCount = count;
    beat.stShift = conducted && m_settings.stMv != 0.0 && m_settings.stLeads;
    for (int i = 0; i < 4; ++i)
        beat.stRamp[i] = r + m_stRamp[i];
    beat.start = beat.waves[0].on;
    beat.end = beat.waves[count - 1].end;
    m_drawn.push_back(beat);
    if (m_recording && conducted) {
        m_beats.push_back({false, beat.waves[P].on, beat.waves[P].end, beat.waves[Q].on, beat.waves[S].end,
                           beat.waves[T].on, beat.waves[T].end, r});
    }
}

void EcgModel::addVentricularBeat(double r)
{
    DrawnBeat beat;
    for (std::size_t i = 0; i < m_ventricular.size(); ++i) {
        Wave w = m_ventricular[i];
        w.on += r;
        w.peak += r;
        w.end += r;
        beat.waves[i] = w;
    }
    beat.waveCount = int(m_ventricular.size());
    beat.start = r + kVQrsOn;
    beat.end = beat.waves[2].end;
    m_drawn.push_back(beat);
    if (m_recording)
        m_beats.push_back({true, 0.0, 0.0, r + kVQrsOn, r + kVSEnd, beat.waves[2].on, beat.waves[2].end, r});
}

IndependentLeads EcgModel::next()
{
    const double t = double(m_sample) * kSampleSeconds;
    ++m_sample;
    // Every wave of a sinus slot begins after the R of the slot before.
    while (m_lastSinusR <= t + 0.5)
        scheduleNextSlot();
    while (!m_drawn.empty() && m_drawn.front().end < t)
        m_drawn.pop_front();

    std::array<double, 3> xyz{};
    double st = 0.0;
    for (const DrawnBeat& beat : m_drawn) {
        if (t <= beat.start || t >= beat.end)
            continue;
        for (int i = 0; i < beat.waveCount; ++i) {
            const Wave& w = beat.waves[i];
            const double g = bump(w.on, w.peak, w.end, t);
            if (g == 0.0)
                continue;
            for (int l = 0; l < 3; ++l)
                xyz[l] += w.xyz[l] * g;
        }
        if (beat.stShift) {
            st += m_settings.stMv * smoothStep(beat.stRamp[0], beat.stRamp[1], t) *
                  (1.0 - smoothStep(beat.stRamp[2], beat.stRamp[3], t));
        }
    }

    IndependentLeads out = dower(xyz);
    if (st != 0.0) {
        if (m_settings.stLeads & (1u << leadIndex(Lead::D1)))
            out.d1 += st;
        if (m_settings.stLeads & (1u << leadIndex(Lead::D2)))
            out.d2 += st;
        for (int k = 0; k < 6; ++k)
            if (m_settings.stLeads & (1u << (leadIndex(Lead::V1) + k)))
                out.v[k] += st;
    }
    return out;
}

PerLead<int> EcgModel::toCounts(const IndependentLeads& mv, int countsPerMv)
{
    PerLead<long> c{};
    c[Lead::D1] = std::lround(mv.d1 * countsPerMv);
    c[Lead::D2] = std::lround(mv.d2 * countsPerMv);
    // The derived limb leads come from the rounded D1 and D2, as the device's own arithmetic.
    c[Lead::D3] = c[Lead::D2] - c[Lead::D1];
    c[Lead::aVR] = std::lround(-(c[Lead::D1] + c[Lead::D2]) / 2.0);
    c[Lead::aVL] = std::lround(c[Lead::D1] - c[Lead::D2] / 2.0);
    c[Lead::aVF] = std::lround(c[Lead::D2] - c[Lead::D1] / 2.0);
    for (int k = 0; k < 6; ++k)
        c[leadIndex(Lead::V1) + k] = std::lround(mv.v[k] * countsPerMv);
    PerLead<int> out{};
    for (int k = 0; k < kLeadCount; ++k)
        out[k] = int(std::clamp(c[k] + 512L, 0L, 1023L));
    return out;
}

double EcgModel::templateAxisDeg() const
{
    // The QRS of one sinus beat, sampled finely from its onset to J; the PR segment is the baseline.
    constexpr int kSteps = 480;
    double d1Max = 0, d1Min = 0, avfMax = 0, avfMin = 0;
    for (int s = 0; s <= kSteps; ++s) {
        const double t = kQOn + (kSEnd - kQOn) * s / kSteps;
        std::array<double, 3> xyz{};
        for (int i : {Q, R, S}) {
            const Wave& w = m_sinus[i];
            const double g = bump(w.on, w.peak, w.end, t);
            for (int l = 0; l < 3; ++l)
                xyz[l] += w.xyz[l] * g;
        }
        const IndependentLeads leads = dower(xyz);
        const double avf = leads.d2 - leads.d1 / 2.0;
        d1Max = std::max(d1Max, leads.d1);
        d1Min = std::min(d1Min, leads.d1);
        avfMax = std::max(avfMax, avf);
        avfMin = std::min(avfMin, avf);
    }
    return std::atan2(avfMax + avfMin, d1Max + d1Min) * 180.0 / kPi;
}

void EcgModel::rotateQrsAxis(double targetDeg)
{
    // Rotating every QRS event in the frontal plane rotates the QRS loop; the net deflections are
    // not quite linear in it, so a few rounds bring the measured axis to the target.
    for (int round = 0; round < 30; ++round) {
        const double delta = wrapDegrees(targetDeg - templateAxisDeg());
        if (std::abs(delta) < 0.2)
            return;
        const double c = std::cos(delta * kPi / 180.0);
        const double s = std::sin(delta * kPi / 180.0);
        for (int i : {Q, R, S}) {
            std::array<double, 3>& a = m_sinus[i].xyz;
            const double x = a[0], y = a[1], z = a[2];
            const double d1 = kM11 * x + kM12 * y + kC1 * z;
            const double avf = kM21 * x + kM22 * y + kC2 * z;
            const double d1r = c * d1 - s * avf - kC1 * z;
            const double avfr = s * d1 + c * avf - kC2 * z;
            a[0] = (kM22 * d1r - kM12 * avfr) / kDet;
            a[1] = (kM11 * avfr - kM21 * d1r) / kDet;
        }
    }
}

} // namespace quorvex
