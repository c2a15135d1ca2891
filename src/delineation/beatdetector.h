#pragma once

#include "delineation/recordingsignals.h"
#include "delineation/signalfilters.h"

#include <vector>

namespace quorvex {

// Finds the QRS complexes of a recording over all its usable leads at once: the slopes of every
// lead at the QRS scale of the wavelet transform are added up, smoothed over 46 ms, and the peaks
// that stand far enough above the rest are beats; a peak that comes soon after a beat with much
// gentler slopes is that beat's T wave; a pause longer than 1.6 times the usual interval is
// searched again with a lower threshold (after Pan and Tompkins, 1985, and Martínez et al., 2004).
class BeatDetector
{
public:
    // The wavelet transform of each lead, null for a lead without signal.
    BeatDetector(const RecordingSignals& signals, const std::vector<const WaveletTransform*>& wavelets);

    // The samples where the QRS complexes are strongest, in time order. Empty when nothing stands
    // out of the signal as a QRS does.
    std::vector<int> beats() const;
    // The summed slopes, smoothed: what the detection looks at.
    const Signal& energy() const { return m_energy; }

private:
    std::vector<int> candidates() const;
    // A peak soon after a beat with much gentler slopes is the beat's T wave.
    bool isTWave(int peak, int beat) const;
    std::vector<int> withoutTWaves(const std::vector<int>& peaks) const;
    double steepness(int at) const;

    const std::vector<const WaveletTransform*>& m_wavelets;
    Signal m_energy;
};

} // namespace quorvex
