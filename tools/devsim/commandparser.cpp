#include "commandparser.h"

namespace quorvex {

namespace {
constexpr std::uint8_t kEsc = 0x1B;

bool isCommandLetter(std::uint8_t b)
{
    return b == 'V' || b == 'G' || b == 'F';
}
} // namespace

std::optional<ReceivedCommand> CommandParser::feed(std::uint8_t b)
{
    if (b == kEsc) {
        m_state = 1;
        return std::nullopt;
    }
    switch (m_state) {
    case 1:
        if (isCommandLetter(b)) {
            m_pending.letter = char(b);
            m_state = 2;
        } else {
            m_state = 0;
        }
        return std::nullopt;
    case 2:
        m_pending.param = b;
        m_state = 3;
        return std::nullopt;
    case 3:
        m_state = 0;
        if (b == '0')
            return m_pending;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace quorvex
