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

// The events of one QRS in seconds from the beat's anchor (the R of a normal beat), with their
// heights in X, Y and Z (mV).
struct QrsEvent
{
    double on, peak, end;
    std::array<double, 3> xyz;
};

// How each activation draws its QRS and the ST-T after it. Every QRS (with pacing, its spike)
// begins at kQOn, so PR keeps its meaning.
struct ActivationShape
{
    std::array<QrsEvent, 4> events;
    int eventCount;
    double defaultAxisDeg;
    double qrsTAngleDeg; // unless set, the T axis lies this far short of the QRS axis
    double tMagnitude;   // net frontal deflection of T, mV
    double tZ;
    double stShare; // of what QT leaves after QRS, the ST segment's share, never below shortestSt
    double shortestSt;
    bool paced;
};

constexpr ActivationShape kActivations[] = {
    // Normal: septal Q, R and S.
    {{{{kQOn, kQPeak, kQEnd, kQrsAmplitudes[0]},
       {kROn, 0.0, kREnd, kQrsAmplitudes[1]},
       {kSOn, kSPeak, kSEnd, kQrsAmplitudes[2]}}},
     3,
     60.0,
     kQrsTAngleDeg,
     kTMagnitude,
     kTZ,
     kStShare,
     kShortestSt,
     false},
    // Right bundle branch block (140 ms): the left ventricle as in a normal beat, then the right
    // ventricle late and slowly, a wide event to the right and forward: rSR' in V1 and V2, a wide
    // slurred S in D1, V5 and V6. T leans away from the late forces (negative in V1 and V2).
    {{{{kQOn, kQPeak, kQEnd, kQrsAmplitudes[0]},
       {kROn, 0.0, kREnd, kQrsAmplitudes[1]},
       {kSOn, kSPeak, kSEnd, kQrsAmplitudes[2]},
       {0.006, 0.058, 0.098, {-0.45, 0.0, -0.80}}}},
     4,
     60.0,
     kQrsTAngleDeg,
     kTMagnitude,
     0.15,
     kStShare,
     kShortestSt,
     false},
    // Left bundle branch block (150 ms): the septum from right to left (no septal q), then the left
    // free wall late, two overlapping leftward and backward events: a broad notched R in D1, aVL,
    // V5 and V6, QS in V1 and V2, rS in V3. ST-T discordant: T opposite to QRS, the ST segment
    // short, so ST leaves the baseline soon after J (up in V1..V3, down in V5 and V6).
    {{{{kQOn, -0.008, 0.040, {1.00, 0.27, 0.64}}, {-0.002, 0.058, 0.108, {1.37, 0.18, 1.09}}}},
     2,
     0.0,
     180.0,
     0.40,
     -0.35,
     0.10,
     0.02,
     false},
    // Pacing from the right ventricle's apex (154 ms from the spike): the ventricles are reached
    // two samples after the spike and activated from the apex upward and to the left, slowly
    // through the muscle: a left bundle branch block's picture with a superior axis, QS in the
    // inferior leads and V1; ST-T discordant.
    {{{{kQOn + 0.009, 0.012, 0.060, {0.72, -1.08, 0.60}}, {-0.002, 0.055, 0.112, {0.60, -0.72, 0.84}}}},
     2,
     -60.0,
     180.0,
     0.40,
     -0.30,
     0.10,
     0.02,
     true},
};

const ActivationShape& shapeOf(Activation activation)
{
    return kActivations[std::size_t(activation)];
}

double sEndOf(const ActivationShape& shape)
{
    double end = shape.events[0].end;
    for (int i = 1; i < shape.eventCount; ++i)
        end = std::max(end, shape.events[std::size_t(i)].end);
    return end;
}

double qrsSecondsOf(const ActivationShape& shape)
{
    return sEndOf(shape) - kQOn;
}

// What a 240 Hz device shows of a pacing pulse of a fraction of a millisecond: one sample of large
// amplitude (mV in X, Y, Z; largest in the inferior and mid-precordial leads) and, on the next, a
// small swing back as its input recovers.
constexpr std::array<double, 3> kSpikeXyz = {0.3, -1.6, -1.2};
constexpr double kSpikeRecovery = -0.3;

// Atrial fibrillation: the ventricular response is a refractory part of 70 % of the mean RR plus a
// random wait (exponential, a mean of 30 %, at most four times that), so the rhythm is irregularly
// irregular with a coefficient of variation near 0.3; never closer than this after the T wave.
constexpr double kAfShortestShare = 0.7;
constexpr double kAfWaitShare = 0.3;
constexpr double kAfLongestWait = 4.0;
constexpr double kAfMarginAfterT = 0.05;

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

double prOf(const EcgSettings& s, double rr)
{
    return s.prMs > 0 ? s.prMs / 1000.0 : prFor(rr);
}

// QT from the onset of QRS; a wide QRS lengthens it by what it adds, the JT interval staying.
double qtFor(const EcgSettings& s)
{
    const double rr = 60.0 / s.heartRate;
    if (s.qtMs > 0)
        return s.qtMs / 1000.0;
    const double qt = 0.4 * std::sqrt(rr);
    if (s.activation == Activation::Normal)
        return qt;
    return qt + qrsSecondsOf(shapeOf(s.activation)) - kQrsSeconds;
}

double stSegmentFor(double qt, const ActivationShape& shape)
{
    return std::max(shape.shortestSt, shape.stShare * (qt - qrsSecondsOf(shape)));
}

// The earliest a premature ventricular beat comes after the anchor of the beat before: 10 ms after
// its T wave.
double prematureEarliest(double qt)
{
    return kQOn + qt + 0.01 - kVQrsOn;
}

bool hasPWave(const EcgSettings& s)
{
    return s.rhythm == Rhythm::Sinus && s.activation != Activation::VentricularPacing;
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
    if (s.prMs != 0.0 && !(s.prMs >= 100.0 && s.prMs <= 400.0))
        return "PR must be between 100 and 400 ms";
    if (s.prMs != 0.0 && !hasPWave(s))
        return "a PR interval needs P waves: there are none in atrial fibrillation nor with pacing";
    const ActivationShape& shape = shapeOf(s.activation);
    const double rr = 60.0 / s.heartRate;
    const double qt = qtFor(s);
    if (qt - qrsSecondsOf(shape) - stSegmentFor(qt, shape) < kShortestT)
        return "QT too short: the T wave would fall into the QRS";
    if (kQOn + qt > rr - 0.05)
        return "QT too long for the heart rate: the T wave would run into the next beat";
    // At the mean rate a P wave begins after the QRS before (the rate's variability may bring it a
    // little closer); PR from the rate always leaves room.
    if (hasPWave(s) && rr + kQOn - prOf(s, rr) < sEndOf(shape))
        return "PR too long for the heart rate: the P wave would fall into the QRS before";
    if (s.rhythm == Rhythm::AtrialFibrillation && s.activation != Activation::VentricularPacing &&
        qt + kAfMarginAfterT > 0.85 * rr)
        return "QT too long for atrial fibrillation at this rate: the short beats would fall on the T "
               "waves";
    if (s.axisDeg && !std::isfinite(*s.axisDeg))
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
    // A premature beat comes after the T wave before and at most 90 % of an RR interval after its
    // QRS; a wide QRS's longer QT leaves no room for it at the fastest rates.
    const bool plainHeart = s.rhythm == Rhythm::Sinus && s.activation == Activation::Normal;
    if (s.ectopicShare > 0.0 && !plainHeart && prematureEarliest(qt) > 0.9 * rr)
        return "no room for premature beats at this rate: they would fall on the T wave before";
    return {};
}

EcgModel::EcgModel(const EcgSettings& settings)
    : m_settings(settings), m_heartRandom(settings.seed, RandomPurpose::Heart),
      m_ectopicRandom(settings.seed, RandomPurpose::Ectopic),
      m_atrialRandom(settings.seed, RandomPurpose::Atria)
{
    m_settings.heartRate = std::clamp(m_settings.heartRate, 30.0, 200.0);
    m_rr0 = 60.0 / m_settings.heartRate;
    m_qt = qtFor(m_settings);
    buildShape();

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

    if (m_settings.rhythm == Rhythm::AtrialFibrillation) {
        // A dominant source at 5..7 Hz, seen best in V1 and the inferior leads, and a weaker one
        // near its rate in another direction, so the leads are not copies of one another.
        FibrillationSource& main = m_fibrillation[0];
        main.rateHz = 5.0 + 2.0 * m_atrialRandom.uniform();
        main.rateSwingHz = 0.2;
        main.rateModulationHz = 0.08 + 0.04 * m_atrialRandom.uniform();
        main.heightSwing = 0.35;
        main.heightModulationHz = 0.1 + 0.2 * m_atrialRandom.uniform();
        main.xyz = {0.0, 0.07, 0.0};
        main.nearV1 = 0.09;
        main.nearV2 = 0.04;
        FibrillationSource& second = m_fibrillation[1];
        second.rateHz = main.rateHz + m_atrialRandom.uniform() - 0.5;
        second.rateSwingHz = 0.3;
        second.rateModulationHz = 0.05 + 0.1 * m_atrialRandom.uniform();
        second.heightSwing = 0.5;
        second.heightModulationHz = 0.05 + 0.2 * m_atrialRandom.uniform();
        second.xyz = {0.02, 0.03, -0.02};
        second.nearV1 = 0.03;
        for (FibrillationSource& source : m_fibrillation)
            for (double& phase : source.phases)
                phase = 2.0 * kPi * m_atrialRandom.uniform();
    }

    // The stream begins in the diastole of a beat whose R came 0.4 RR before it.
    m_lastSinusR = -0.4 * m_rr0 - m_rr0;
}

void EcgModel::buildShape()
{
    const ActivationShape& a = shapeOf(m_settings.activation);
    BeatShape& b = m_shape;
    b.pWave = hasPWave(m_settings);
    b.paced = a.paced;
    int n = 0;
    if (b.pWave) {
        const double pOn = kQOn - prOf(m_settings, m_rr0);
        const double pEnd = pOn + pDurationFor(m_rr0);
        b.waves[0] = {pOn, 0.5 * (pOn + pEnd), pEnd, {0.0, 0.0, kPZ}};
        setFrontal(b.waves[0], kPAxisDeg, kPMagnitude);
        n = 1;
    }
    b.qrsFirst = n;
    b.qrsCount = a.eventCount;
    for (int i = 0; i < a.eventCount; ++i) {
        const QrsEvent& e = a.events[std::size_t(i)];
        b.waves[std::size_t(n++)] = {e.on, e.peak, e.end, e.xyz};
    }
    b.qrsOn = kQOn;
    b.sEnd = sEndOf(a);
    const double tEnd = kQOn + m_qt;
    const double tOn = b.sEnd + stSegmentFor(m_qt, a);
    Wave& t = b.waves[std::size_t(n++)];
    t = {tOn, tOn + kTRiseShare * (tEnd - tOn), tEnd, {0.0, 0.0, a.tZ}};
    b.waveCount = n;

    const double axis = m_settings.axisDeg.value_or(a.defaultAxisDeg);
    rotateQrsAxis(axis);
    setFrontal(t, m_settings.tAxisDeg.value_or(axis - a.qrsTAngleDeg), a.tMagnitude);
    if (m_settings.activation != Activation::Normal)
        b.r = templatePeakOffset();
    // The ST shift is there at J, holds to the T peak and fades with the T wave.
    m_stRamp = {b.sEnd - 0.02, b.sEnd + 0.02, t.peak, tEnd};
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

double EcgModel::nextInterval(double previousR)
{
    if (m_shape.paced)
        return m_rr0;
    if (m_settings.rhythm == Rhythm::AtrialFibrillation) {
        const double wait = std::min(-std::log(1.0 - m_atrialRandom.uniform()), kAfLongestWait);
        return std::max(m_rr0 * (kAfShortestShare + kAfWaitShare * wait), m_qt + kAfMarginAfterT);
    }
    double variation = 0.0;
    for (int k = 0; k < kHrvComponents; ++k)
        variation += m_hrvAmp[k] * std::sin(2.0 * kPi * m_hrvFreq[k] * previousR + m_hrvPhase[k]);
    return m_rr0 * (1.0 + variation);
}

void EcgModel::scheduleNextSlot()
{
    // The sinus node keeps its own rhythm; a premature ventricular beat takes the place of one
    // sinus beat, whose P wave still comes on time but is not conducted, and the next sinus beat
    // comes when it would have: a fully compensatory pause.
    const double previousR = m_lastSinusR;
    const double r = previousR + nextInterval(previousR);
    m_lastSinusR = r;
    // Both draws every beat, so the share asked for never moves the others.
    const double chance = m_ectopicRandom.uniform();
    const double earliness = m_ectopicRandom.uniform();
    if (chance < m_settings.ectopicShare && !m_lastWasPremature) {
        // In a rhythm of its own the coupling follows the mean rate, not the interval drawn.
        const bool sinus = m_settings.rhythm == Rhythm::Sinus && !m_shape.paced;
        const double rr = sinus ? r - previousR : m_rr0;
        // After the T wave of the beat before, and well before the sinus beat it replaces.
        const double earliest = prematureEarliest(m_qt);
        const double coupling = std::min(std::max(0.6 * rr, earliest) + 0.08 * rr * earliness, 0.9 * rr);
        const double premature = previousR + coupling;
        const double prematureTEnd = addVentricularBeat(premature);
        if (m_shape.paced) {
            // The pacemaker senses the premature beat and starts its interval again from it,
            // never pacing into its T wave.
            const double spike = std::max(premature + kVQrsOn + m_rr0, prematureTEnd + kAfMarginAfterT);
            m_lastSinusR = spike - kQOn - m_rr0;
        } else {
            if (m_settings.rhythm == Rhythm::AtrialFibrillation) {
                // The next conducted beat comes after the premature beat's T wave.
                m_lastSinusR = std::max(r, prematureTEnd + kAfMarginAfterT - kQOn - (m_qt + kAfMarginAfterT));
            }
            addConductedBeat(r, false);
        }
        m_lastWasPremature = true;
    } else {
        addConductedBeat(r, true);
        m_lastWasPremature = false;
    }
}

void EcgModel::addConductedBeat(double anchor, bool conducted)
{
    DrawnBeat beat;
    if (m_shape.paced) {
        // The pacemaker fires on a sample; the beat is drawn from there.
        beat.spikeSample = std::llround((anchor + m_shape.qrsOn) * kSamplesPerSecond);
        anchor = double(beat.spikeSample) * kSampleSeconds - m_shape.qrsOn;
    }
    // A blocked beat is its P wave alone; without P waves there is nothing to draw.
    const int count = conducted ? m_shape.waveCount : (m_shape.pWave ? 1 : 0);
    if (count == 0)
        return;
    for (int i = 0; i < count; ++i) {
        Wave w = m_shape.waves[std::size_t(i)];
        w.on += anchor;
        w.peak += anchor;
        w.end += anchor;
        beat.waves[std::size_t(i)] = w;
    }
    beat.waveCount = count;
    beat.stShift = conducted && m_settings.stMv != 0.0 && m_settings.stLeads;
    for (int i = 0; i < 4; ++i)
        beat.stRamp[i] = anchor + m_stRamp[i];
    beat.start = beat.waves[0].on;
    if (beat.spikeSample >= 0)
        beat.start = std::min(beat.start, (double(beat.spikeSample) - 0.5) * kSampleSeconds);
    beat.end = beat.waves[std::size_t(count - 1)].end;
    m_drawn.push_back(beat);
    if (m_recording && conducted) {
        const Wave& p = beat.waves[0];
        const Wave& t = beat.waves[std::size_t(count - 1)];
        m_beats.push_back({m_shape.pWave, m_shape.pWave ? p.on : 0.0, m_shape.pWave ? p.end : 0.0,
                           anchor + m_shape.qrsOn, anchor + m_shape.sEnd, t.on, t.end, anchor + m_shape.r});
    }
}

double EcgModel::addVentricularBeat(double r)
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
        m_beats.push_back({false, 0.0, 0.0, r + kVQrsOn, r + kVSEnd, beat.waves[2].on, beat.waves[2].end, r});
    return beat.end;
}

void EcgModel::addFibrillation(double t, IndependentLeads& out) const
{
    for (const FibrillationSource& f : m_fibrillation) {
        const double phase =
            2.0 * kPi * f.rateHz * t +
            f.rateSwingHz / f.rateModulationHz * std::sin(2.0 * kPi * f.rateModulationHz * t + f.phases[1]) +
            f.phases[0];
        const double height =
            1.0 + f.heightSwing * std::sin(2.0 * kPi * f.heightModulationHz * t + f.phases[2]);
        // A falling sawtooth: slow descent, quick return.
        double wave = 0.0;
        for (int i = 1; i <= 3; ++i)
            wave -= 2.0 / (i * kPi) * std::sin(i * phase);
        const double s = height * wave;
        const IndependentLeads dipole = dower({f.xyz[0] * s, f.xyz[1] * s, f.xyz[2] * s});
        out.d1 += dipole.d1;
        out.d2 += dipole.d2;
        for (int k = 0; k < 6; ++k)
            out.v[std::size_t(k)] += dipole.v[std::size_t(k)];
        out.v[0] += f.nearV1 * s;
        out.v[1] += f.nearV2 * s;
    }
}

IndependentLeads EcgModel::next()
{
    const long long sample = m_sample;
    const double t = double(m_sample) * kSampleSeconds;
    ++m_sample;
    // Every wave of a slot begins after the anchor of the slot before.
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
            const Wave& w = beat.waves[std::size_t(i)];
            const double g = bump(w.on, w.peak, w.end, t);
            if (g == 0.0)
                continue;
            for (int l = 0; l < 3; ++l)
                xyz[l] += w.xyz[l] * g;
        }
        if (beat.spikeSample >= 0 && (sample == beat.spikeSample || sample == beat.spikeSample + 1)) {
            const double g = sample == beat.spikeSample ? 1.0 : kSpikeRecovery;
            for (int l = 0; l < 3; ++l)
                xyz[l] += kSpikeXyz[l] * g;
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
    if (m_settings.rhythm == Rhythm::AtrialFibrillation)
        addFibrillation(t, out);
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
    // The QRS of one beat, sampled finely from its onset to J; the PR segment is the baseline.
    constexpr int kSteps = 480;
    double d1Max = 0, d1Min = 0, avfMax = 0, avfMin = 0;
    for (int s = 0; s <= kSteps; ++s) {
        const double t = m_shape.qrsOn + (m_shape.sEnd - m_shape.qrsOn) * s / kSteps;
        std::array<double, 3> xyz{};
        for (int i = m_shape.qrsFirst; i < m_shape.qrsFirst + m_shape.qrsCount; ++i) {
            const Wave& w = m_shape.waves[std::size_t(i)];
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

double EcgModel::templatePeakOffset() const
{
    // The R peak: the highest point of the lead that rises most in the QRS, to a tenth of a sample.
    constexpr double kStep = kSampleSeconds / 10.0;
    double best = 0.0, bestTime = m_shape.qrsOn;
    for (double t = m_shape.qrsOn; t <= m_shape.sEnd; t += kStep) {
        std::array<double, 3> xyz{};
        for (int i = m_shape.qrsFirst; i < m_shape.qrsFirst + m_shape.qrsCount; ++i) {
            const Wave& w = m_shape.waves[std::size_t(i)];
            const double g = bump(w.on, w.peak, w.end, t);
            for (int l = 0; l < 3; ++l)
                xyz[l] += w.xyz[l] * g;
        }
        const IndependentLeads leads = dower(xyz);
        for (double v :
             {leads.d1, leads.d2, leads.v[0], leads.v[1], leads.v[2], leads.v[3], leads.v[4], leads.v[5]}) {
            if (v > best) {
                best = v;
                bestTime = t;
            }
        }
    }
    return bestTime;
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
        for (int i = m_shape.qrsFirst; i < m_shape.qrsFirst + m_shape.qrsCount; ++i) {
            std::array<double, 3>& a = m_shape.waves[std::size_t(i)].xyz;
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
