#include "devicesimulator.h"

#include "truthfile.h"

#include <cstring>

namespace quorvex {

namespace {
// Where a floating electrode drifts: far beyond the widest input range (+-10 mV at 5 mm/mV), and
// each to its own potential, so no lead between floating electrodes cancels them out.
double floatingMv(int electrode)
{
    return 300.0 + 100.0 * electrode * electrode;
}

// The status bit of each electrode: byte (0 = A, 1 = B) and mask.
struct StatusBit
{
    int byte;
    std::uint8_t mask;
};
constexpr std::array<StatusBit, kElectrodeCount> kStatusBits = {{
    {0, 0x40},
    {0, 0x20},
    {0, 0x10},
    {0, 0x08},
    {0, 0x04},
    {0, 0x02},
    {0, 0x01},
    {1, 0x80},
    {1, 0x40},
}};

constexpr double kAmplifierNoiseMv = 0.004;

Interference::Settings interferenceSettings(const SimOptions& o)
{
    return {o.noise, o.muscle, o.mainsHz, o.wanderMv, o.ecg.seed};
}

std::uint8_t electrodeBits(std::uint16_t electrodesOff, int byte)
{
    std::uint8_t bits = 0;
    for (int e = 0; e < kElectrodeCount; ++e) {
        if ((electrodesOff & (1u << e)) && kStatusBits[e].byte == byte)
            bits |= kStatusBits[e].mask;
    }
    return bits;
}
} // namespace

DeviceSimulator::DeviceSimulator(const SimOptions& options)
    : m_options(options), m_model(options.ecg), m_interference(interferenceSettings(options)),
      m_encoder(options.variant), m_frameRandom(options.ecg.seed, RandomPurpose::Frames),
      m_amplifierRandom(options.ecg.seed, RandomPurpose::Amplifier), m_gainIndex(options.gainIndex)
{}

void DeviceSimulator::receive(const std::uint8_t* bytes, std::size_t n)
{
    if (m_options.silent)
        return;
    for (std::size_t i = 0; i < n; ++i) {
        if (const auto command = m_parser.feed(bytes[i]))
            apply(*command);
    }
}

void DeviceSimulator::apply(const ReceivedCommand& command)
{
    switch (command.letter) {
    case 'V':
        if (command.param == 1) {
            // Answered at every start, also when already streaming: the program probes this way.
            const std::size_t length = sizeof kIdentification; // with its terminating zero
            if (m_replySize + length <= m_reply.size()) {
                std::memcpy(m_reply.data() + m_replySize, kIdentification, length);
                m_replySize += length;
            }
            m_streaming = true;
        } else if (command.param == 0) {
            m_streaming = false;
        }
        break;
    case 'G':
        // Only the three gains the device has; anything else leaves the gain as it was.
        if (command.param <= 2)
            m_gainIndex = command.param;
        break;
    case 'F':
        m_filterMask = command.param;
        break;
    default:
        break;
    }
}

std::uint8_t DeviceSimulator::statusA() const
{
    return electrodeBits(m_options.electrodesOff, 0);
}

std::uint8_t DeviceSimulator::statusB() const
{
    std::uint8_t b = electrodeBits(m_options.electrodesOff, 1);
    b |= std::uint8_t(m_gainIndex << 4);
    if (m_filterMask & 0x07)
        b |= 0x02;
    return b;
}

int DeviceSimulator::countsPerMv() const
{
    return m_gainIndex == 0 ? 50 : m_gainIndex == 1 ? 100 : 200;
}

QByteArray DeviceSimulator::truthCsv() const
{
    return quorvex::truthCsv(m_model.beats(), m_frames);
}

std::size_t DeviceSimulator::nextFrame(std::uint8_t* out)
{
    IndependentLeads leads = m_model.next();
    ElectrodeValues electrodes = m_interference.next(m_filterMask);
    for (int e = 0; e < kElectrodeCount; ++e) {
        if (m_options.electrodesOff & (1u << e))
            electrodes[e] += floatingMv(e);
    }
    // What is not the heart enters at the electrodes and reaches the leads as the device forms them.
    using enum Electrode;
    const auto at = [&electrodes](Electrode e) { return electrodes[electrodeIndex(e)]; };
    const double wilson = (at(RA) + at(LA) + at(LL)) / 3.0;
    leads.d1 += at(LA) - at(RA);
    leads.d2 += at(LL) - at(RA);
    for (int k = 0; k < 6; ++k)
        leads.v[k] += electrodes[electrodeIndex(V1) + k] - wilson;
    // The device measures D1, D2 and V1..V6, each with an amplifier of its own.
    leads.d1 += kAmplifierNoiseMv * m_amplifierRandom.gaussian();
    leads.d2 += kAmplifierNoiseMv * m_amplifierRandom.gaussian();
    for (double& v : leads.v)
        v += kAmplifierNoiseMv * m_amplifierRandom.gaussian();

    m_last.content.statusA = statusA();
    m_last.content.statusB = statusB();
    m_last.content.samples = EcgModel::toCounts(leads, countsPerMv());
    ++m_frames;
    // Both draws every frame, so one fault rate does not shift the other's frames.
    const double dropDraw = m_frameRandom.uniform();
    const double corruptDraw = m_frameRandom.uniform();
    m_last.dropped = dropDraw < m_options.dropRate;
    m_last.corrupted = !m_last.dropped && corruptDraw < m_options.corruptRate;
    if (m_last.dropped)
        return 0;
    return m_encoder.encode(m_last.content, m_last.corrupted, out);
}

} // namespace quorvex
