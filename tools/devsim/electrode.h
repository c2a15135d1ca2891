#pragma once

#include <array>
#include <string_view>

namespace quorvex {

// The nine electrodes on the patient: the three limb electrodes make D1 (LA - RA) and D2 (LL - RA)
// and the Wilson terminal (their mean), against which each chest electrode makes its V lead.
enum class Electrode : int
{
    RA,
    LA,
    LL,
    V1,
    V2,
    V3,
    V4,
    V5,
    V6
};

inline constexpr int kElectrodeCount = 9;
inline constexpr std::array<std::string_view, kElectrodeCount> kElectrodeNames = {
    "RA", "LA", "LL", "V1", "V2", "V3", "V4", "V5", "V6"};

// A potential at each electrode, mV.
using ElectrodeValues = std::array<double, kElectrodeCount>;

constexpr int electrodeIndex(Electrode e)
{
    return static_cast<int>(e);
}

} // namespace quorvex
