#include "ecgmodel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvex {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr int kSubsteps = 8; // integration at 1920 Hz
constexpr double kSampleSeconds = 1.0 / kSamplesPerSecond;

enum Event
{
    P,
    Q,
    R,
    S,
    T
};

// Event widths in seconds at the mean rate.
constexpr std::array<double, EcgModel::kEvents> kWidthSeconds = {0.025, 0.009, 0.011, 0.010, 0.040};
// Event heights in mV of the orthogonal leads of a normal heart; Z points to the back, so the
// septal Q goes forward (r in V1) and the late QRS backward (deep S in V1 and V2).
constexpr std::array<std::array<double, EcgModel::kEvents>, 3> kAmplitudes = {{
    {0.07, -0.06, 1.10, -0.25, 0.28},  // X
    {0.10, -0.04, 0.70, -0.10, 0.18},  // Y
    {-0.03, -0.25, 0.45, 0.55, -0.15}, // Z
}};

// The QRS window over which the net deflections are taken, seconds around R.
constexpr double kQrsHalfWindow = 0.06;
// Where the T wave ends, in T widths after its peak; where QRS starts, seconds before R.
constexpr double kTEndWidths = 2.5;
constexpr double kQrsOnset = 0.04;

// Angle wrapped into [-pi, pi).
double wrapAngle(double a)
{
    a = std::fmod(a + kPi, 2.0 * kPi);
    if (a < 0)
        a += 2.0 * kPi;
    return a - kPi;
}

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
IndependentLeads dower(double x, double y, double z)
{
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

double qtFor(const EcgSettings& s)
{
    const double rr = 60.0 / s.heartRate;
    return s.qtMs > 0 ? s.qtMs / 1000.0 : 0.4 * std::sqrt(rr);
}

// Time of the T peak after R for a QT interval: QT runs from the QRS onset to the T end.
double tPeakFor(double qt)
{
    return qt - kQrsOnset - kTEndWidths * kWidthSeconds[T];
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
    if (tPeakFor(qt) < 0.07)
        return "QT too short: the T wave would fall into the QRS";
    if (qt - kQrsOnset > rr - 0.05)
        return "QT too long for the heart rate: the T wave would run into the next beat";
    if (!std::isfinite(s.axisDeg))
        return "axis must be a number of degrees";
    if (!(std::abs(s.stMv) <= 2.0))
        return "ST shift must be between -2 and 2 mV";
    const std::uint16_t derivedLimb = (1u << leadIndex(Lead::D3)) | (1u << leadIndex(Lead::aVR)) |
                                      (1u << leadIndex(Lead::aVL)) | (1u << leadIndex(Lead::aVF));
    if (s.stLeads & derivedLimb)
        return "ST shift is set on D1, D2 and V1..V6; D3, aVR, aVL and aVF follow from D1 and D2";
    return {};
}

EcgModel::EcgModel(const EcgSettings& settings) : m_settings(settings), m_rng(settings.seed)
{
    m_settings.heartRate = std::clamp(m_settings.heartRate, 30.0, 200.0);
    m_rr0 = 60.0 / m_settings.heartRate;
    m_qt = qtFor(m_settings);

    // Event times in seconds at the mean rate; the P wave comes closer at fast rates.
    std::array<double, kEvents> seconds = {-0.15 * std::min(1.0, std::sqrt(m_rr0 / 0.8)), -0.025, 0.0, 0.028,
                                           tPeakFor(m_qt)};
    for (int i = 0; i < kEvents; ++i) {
        m_theta[i] = 2.0 * kPi * seconds[i] / m_rr0;
        m_width[i] = 2.0 * kPi * kWidthSeconds[i] / m_rr0;
    }
    m_amp = kAmplitudes;

    // The ST shift rises after the J point, holds to the T peak and fades with the T wave.
    const double toAngle = 2.0 * kPi / m_rr0;
    const double riseStart = seconds[S] + 0.015;
    const double riseEnd = riseStart + 0.03;
    const double fallStart = std::max(riseEnd, seconds[T]);
    const double fallEnd = std::max(fallStart, seconds[T] + kTEndWidths * kWidthSeconds[T]);
    m_stRamp = {riseStart * toAngle, riseEnd * toAngle, fallStart * toAngle, fallEnd * toAngle};

    // Rate variability with an RR standard deviation of 2 %, one third of its power near 0.1 Hz
    // and two thirds near 0.25 Hz.
    constexpr double kRrDeviation = 0.02;
    constexpr int kHalf = kHrvComponents / 2;
    for (int k = 0; k < kHrvComponents; ++k) {
        const bool low = k < kHalf;
        const double share = low ? 1.0 / 3.0 : 2.0 / 3.0;
        m_hrvFreq[k] = std::max(0.01, (low ? 0.1 : 0.25) + 0.01 * gaussian());
        m_hrvAmp[k] = kRrDeviation * std::sqrt(2.0 * share / kHalf);
        m_hrvPhase[k] = 2.0 * kPi * uniform();
    }
    for (double& phase : m_wanderPhase)
        phase = 2.0 * kPi * uniform();

    rotateQrsAxis(m_settings.axisDeg);

    m_phase = -kPi;
    m_z = baselineAt(0.0);
}

double EcgModel::uniform()
{
    // From the generator's bits directly, so a seed gives the same heart with every library.
    return double(m_rng() >> 8) * (1.0 / 16777216.0);
}

double EcgModel::gaussian()
{
    const double u1 = 1.0 - uniform();
    const double u2 = uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * kPi * u2);
}

double EcgModel::rrAt(double t) const
{
    double variation = 0.0;
    for (int k = 0; k < kHrvComponents; ++k)
        variation += m_hrvAmp[k] * std::sin(2.0 * kPi * m_hrvFreq[k] * t + m_hrvPhase[k]);
    return m_rr0 * (1.0 + variation);
}

std::array<double, 3> EcgModel::baselineAt(double t) const
{
    if (!m_settings.noise)
        return {};
    std::array<double, 3> z0{};
    for (int lead = 0; lead < 3; ++lead)
        z0[lead] = 0.06 * std::sin(2.0 * kPi * 0.22 * t + m_wanderPhase[lead]) +
                   0.04 * std::sin(2.0 * kPi * 0.05 * t + m_wanderPhase[lead + 3]);
    return z0;
}

void EcgModel::derivative(double theta, double omega, const std::array<double, 3>& z, double t,
                          std::array<double, 3>& dz) const
{
    const std::array<double, 3> z0 = baselineAt(t);
    std::array<double, kEvents> push{};
    for (int i = 0; i < kEvents; ++i) {
        const double d = wrapAngle(theta - m_theta[i]);
        const double b2 = m_width[i] * m_width[i];
        push[i] = omega * d / b2 * std::exp(-d * d / (2.0 * b2));
    }
    for (int lead = 0; lead < 3; ++lead) {
        double sum = 0.0;
        for (int i = 0; i < kEvents; ++i)
            sum += m_amp[lead][i] * push[i];
        dz[lead] = -sum - (z[lead] - z0[lead]);
    }
}

IndependentLeads EcgModel::next()
{
    // On the limit cycle the point turns at the momentary rate; the rate is taken once a sample.
    const double omega = 2.0 * kPi / rrAt(m_t);
    const double h = kSampleSeconds / kSubsteps;
    for (int step = 0; step < kSubsteps; ++step) {
        std::array<double, 3> k1, k2, k3, k4, tmp;
        derivative(m_phase, omega, m_z, m_t, k1);
        for (int l = 0; l < 3; ++l)
            tmp[l] = m_z[l] + 0.5 * h * k1[l];
        derivative(m_phase + 0.5 * h * omega, omega, tmp, m_t + 0.5 * h, k2);
        for (int l = 0; l < 3; ++l)
            tmp[l] = m_z[l] + 0.5 * h * k2[l];
        derivative(m_phase + 0.5 * h * omega, omega, tmp, m_t + 0.5 * h, k3);
        for (int l = 0; l < 3; ++l)
            tmp[l] = m_z[l] + h * k3[l];
        derivative(m_phase + h * omega, omega, tmp, m_t + h, k4);
        for (int l = 0; l < 3; ++l)
            m_z[l] += h / 6.0 * (k1[l] + 2.0 * k2[l] + 2.0 * k3[l] + k4[l]);
        m_phase = wrapAngle(m_phase + h * omega);
        m_t += h;
    }

    IndependentLeads out = dower(m_z[0], m_z[1], m_z[2]);
    if (m_settings.stMv != 0.0 && m_settings.stLeads) {
        const double st = m_settings.stMv * stEnvelope(m_phase);
        if (m_settings.stLeads & (1u << leadIndex(Lead::D1)))
            out.d1 += st;
        if (m_settings.stLeads & (1u << leadIndex(Lead::D2)))
            out.d2 += st;
        for (int k = 0; k < 6; ++k)
            if (m_settings.stLeads & (1u << (leadIndex(Lead::V1) + k)))
                out.v[k] += st;
    }
    if (m_settings.noise) {
        constexpr double kNoiseMv = 0.012;
        out.d1 += kNoiseMv * gaussian();
        out.d2 += kNoiseMv * gaussian();
        for (double& v : out.v)
            v += kNoiseMv * gaussian();
    }
    return out;
}

double EcgModel::stEnvelope(double theta) const
{
    const double d = wrapAngle(theta - m_theta[R]);
    return smoothStep(m_stRamp[0], m_stRamp[1], d) * (1.0 - smoothStep(m_stRamp[2], m_stRamp[3], d));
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
    // One noiseless beat as the sum of its events, sampled finely over the QRS.
    const double window = 2.0 * kPi * kQrsHalfWindow / m_rr0;
    constexpr int kSteps = 240;
    double d1Max = 0, d1Min = 0, avfMax = 0, avfMin = 0;
    for (int s = -kSteps; s <= kSteps; ++s) {
        const double theta = m_theta[R] + window * s / kSteps;
        std::array<double, 3> xyz{};
        for (int i = 0; i < kEvents; ++i) {
            const double d = wrapAngle(theta - m_theta[i]);
            const double g = std::exp(-d * d / (2.0 * m_width[i] * m_width[i]));
            for (int l = 0; l < 3; ++l)
                xyz[l] += m_amp[l][i] * g;
        }
        const IndependentLeads leads = dower(xyz[0], xyz[1], xyz[2]);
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
    // The frontal plane as D1 and aVF see it: (D1, aVF) = M (X, Y) + c Z.
    constexpr double m11 = 0.632, m12 = -0.235, c1 = 0.059;
    constexpr double m21 = 0.235 - 0.632 / 2, m22 = 1.066 + 0.235 / 2, c2 = -0.132 - 0.059 / 2;
    constexpr double det = m11 * m22 - m12 * m21;
    // Rotating every QRS event in that plane rotates the QRS loop; the net deflections are not
    // quite linear in it, so a few rounds bring the measured axis to the target.
    for (int round = 0; round < 30; ++round) {
        const double delta = wrapDegrees(targetDeg - templateAxisDeg());
        if (std::abs(delta) < 0.2)
            return;
        const double c = std::cos(delta * kPi / 180.0);
        const double s = std::sin(delta * kPi / 180.0);
        for (int i : {Q, R, S}) {
            const double x = m_amp[0][i], y = m_amp[1][i], z = m_amp[2][i];
            const double d1 = m11 * x + m12 * y + c1 * z;
            const double avf = m21 * x + m22 * y + c2 * z;
            const double d1r = c * d1 - s * avf - c1 * z;
            const double avfr = s * d1 + c * avf - c2 * z;
            m_amp[0][i] = (m22 * d1r - m12 * avfr) / det;
            m_amp[1][i] = (m11 * avfr - m21 * d1r) / det;
        }
    }
}

} // namespace quorvex
