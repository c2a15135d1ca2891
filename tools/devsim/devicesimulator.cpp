#include "devicesimulator.h"

#include <cstring>

namespace quorvex {

DeviceSimulator::DeviceSimulator(const SimOptions& options)
    : m_options(options), m_model(options.ecg), m_encoder(options.variant),
      m_faultRng(options.ecg.seed ^ 0x9E3779B9u), m_gainIndex(options.gainIndex)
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
    return m_options.leadOffA & 0x7F;
}

std::uint8_t DeviceSimulator::statusB() const
{
    std::uint8_t b = m_options.leadOffB & 0xC0;
    b |= std::uint8_t(m_gainIndex << 4);
    if (m_filterMask & 0x07)
        b |= 0x02;
    return b;
}

int DeviceSimulator::countsPerMv() const
{
    return m_gainIndex == 0 ? 50 : m_gainIndex == 1 ? 100 : 200;
}

double DeviceSimulator::faultDraw()
{
    return double(m_faultRng() >> 8) * (1.0 / 16777216.0);
}

std::size_t DeviceSimulator::nextFrame(std::uint8_t* out)
{
    m_last.content.statusA = statusA();
    m_last.content.statusB = statusB();
    m_last.content.samples = EcgModel::toCounts(m_model.next(), countsPerMv());
    // Both draws every frame, so one fault rate does not shift the other's frames.
    const double dropDraw = faultDraw();
    const double corruptDraw = faultDraw();
    m_last.dropped = dropDraw < m_options.dropRate;
    m_last.corrupted = !m_last.dropped && corruptDraw < m_options.corruptRate;
    if (m_last.dropped)
        return 0;
    return m_encoder.encode(m_last.content, m_last.corrupted, out);
}

} // namespace quorvex
