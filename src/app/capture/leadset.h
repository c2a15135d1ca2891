#pragma once

#include <array>
#include <string_view>

namespace quorvex {

// The twelve standard leads in the one order used everywhere: sample arrays, decoder output,
// labels, radio buttons, grids, panels and tables.
enum Lead : int
{
    D1,
    D2,
    D3,
    aVR,
    aVL,
    aVF,
    V1,
    V2,
    V3,
    V4,
    V5,
    V6
};

inline constexpr int kLeadCount = 12;
inline constexpr int kLimbLeadCount = 6; // leads 0..5 form the left column of the live display

inline constexpr std::array<std::string_view, kLeadCount> kLeadNames = {"D1", "D2", "D3", "aVR", "aVL", "aVF",
                                                                        "V1", "V2", "V3", "V4",  "V5",  "V6"};

inline constexpr int kSamplesPerSecond = 240;

} // namespace quorvex
