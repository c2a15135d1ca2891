#pragma once

#include "capture/leadset.h"
#include "delineation/signalfilters.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quorvex {

class LeadSamples;

// One lead of the recording in millivolts, as the delineation reads it.
struct LeadSignal
{
    // The lead carries a signal: not flat, not held at a rail by an electrode without contact.
    bool usable = false;
    Signal mv;
    // Samples at either end of the device's range, whose true value is unknown.
    std::vector<std::uint8_t> clipped;
};

// The twelve leads of a recording in millivolts, with mains pickup removed when there is any.
struct RecordingSignals
{
    static constexpr double kSamplesPerSecond = 240.0;
    // Device counts: 10 bits around 512.
    static constexpr int kZero = 512;
    static constexpr int kHighest = 1023;

    std::array<LeadSignal, kLeadCount> leads;
    int length = 0;
    // Mains frequencies found and removed (50, 60).
    std::vector<int> mainsRemoved;
    // Pacing spikes found (their samples were bridged over in every lead).
    std::vector<int> pacingSpikes;

    int usableCount() const;
};

// The first `length` samples of every lead at `countsPerMillivolt` (100 at 10 mm/mV).
RecordingSignals prepareSignals(const LeadSamples& samples, int length, double countsPerMillivolt);

// Finds pacing spikes (a sample far sharper than any wave of the heart, in many leads at once) and
// bridges them over with a straight line in every lead, so that no filter spreads them into the QRS.
void removePacingSpikes(RecordingSignals& signals);

// The same from twelve arrays of device counts, lead-major, `length` samples each.
RecordingSignals prepareSignals(const std::int32_t* counts, int stride, int length,
                                double countsPerMillivolt);

} // namespace quorvex
