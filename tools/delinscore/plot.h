#pragma once

#include "fiducials.h"

#include <QString>

#include <vector>

namespace quorvex {
class LeadSamples;
}

namespace quorvex::scoring {

// A picture of the twelve leads between two samples, with the reference points (above the
// traces) and the points found (below) as coloured ticks; for looking at what went wrong.
bool plotRecording(const LeadSamples& samples, int from, int to, const std::vector<BeatPoints>& reference,
                   const std::vector<BeatPoints>& found, const QString& path, int pixelsPerSample = 3);

} // namespace quorvex::scoring
