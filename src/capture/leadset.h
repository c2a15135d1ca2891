#pragma once

#include "capture/enumarray.h"

#include <array>
#include <string_view>

namespace quorvex {

// The twelve standard leads in the one order used everywhere: sample arrays, decoder output,
// labels, radio buttons, grids, panels and tables.
enum class Lead : int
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

// The lead's position in the lead order, and the lead at a position 0..11.
constexpr int leadIndex(Lead lead)
{
    return static_cast<int>(lead);
}
constexpr Lead leadAt(int index)
{
    return static_cast<Lead>(index);
}

// One value per lead, indexed by the lead or by its position.
template <typename T>
using PerLead = EnumArray<T, Lead, kLeadCount>;

inline constexpr std::array<std::string_view, kLeadCount> kLeadNames = {"D1", "D2", "D3", "aVR", "aVL", "aVF",
                                                                        "V1", "V2", "V3", "V4",  "V5",  "V6"};

inline constexpr int kSamplesPerSecond = 240;

} // namespace quorvex
