#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace quorvex::scoring {

// The points of one beat that are compared, in samples at 240 per second.
enum Fiducial
{
    POn,
    PEnd,
    QrsOn,
    QrsEnd,
    TOn,
    TEnd,
    RPeak,
    kFiducials
};
inline constexpr std::array<std::string_view, kFiducials> kFiducialNames = {
    "P onset", "P end", "QRS onset", "QRS end", "T onset", "T end", "R peak"};
// The CSE tolerances (two standard deviations of the experts' spread), in ms; 0 where none is set.
inline constexpr std::array<double, kFiducials> kCseToleranceMs = {10.2, 12.7, 6.5, 11.6, 0.0, 30.6, 0.0};

// One beat: each point where it has it.
struct BeatPoints
{
    std::array<std::optional<double>, kFiducials> at;
    // Atrial fibrillation or flutter: the beat may not have a P wave.
    bool fibrillation = false;
    // The reference does not say whether the beat has a P wave (the first beat of a record, whose
    // P wave was not marked).
    bool pUnknown = false;

    double qrsCentre() const;
};

} // namespace quorvex::scoring
