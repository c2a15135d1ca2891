#pragma once

#include <array>
#include <cstdint>

namespace quorvex {

// Every command to the device is four bytes: ESC, a letter, one parameter byte, '0'.
using DeviceCommand = std::array<std::uint8_t, 4>;

constexpr DeviceCommand deviceCommand(char letter, std::uint8_t parameter)
{
    return {0x1B, std::uint8_t(letter), parameter, 0x30};
}

inline constexpr DeviceCommand kStartCommand = deviceCommand('V', 1);
inline constexpr DeviceCommand kStopCommand = deviceCommand('V', 0);
inline constexpr char kGainLetter = 'G';
inline constexpr char kFilterLetter = 'F';

} // namespace quorvex
