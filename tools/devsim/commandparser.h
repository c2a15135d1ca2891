#pragma once

#include <cstdint>
#include <optional>

namespace quorvex {

// A command the simulated device received from the program: ESC, a letter, one parameter byte, '0'.
struct ReceivedCommand
{
    char letter = 0; // 'V' start/stop, 'G' gain, 'F' filters
    std::uint8_t param = 0;

    bool operator==(const ReceivedCommand&) const = default;
};

// Picks commands out of the bytes the device receives, one byte at a time, so a command split
// over several reads is still understood. Bytes that do not form a command are skipped; an ESC
// always begins a new command, abandoning a partial one.
class CommandParser
{
public:
    std::optional<ReceivedCommand> feed(std::uint8_t b);
    void reset() { m_state = 0; }

private:
    int m_state = 0; // 0 waiting for ESC, 1 letter, 2 parameter, 3 terminator
    ReceivedCommand m_pending;
};

} // namespace quorvex
