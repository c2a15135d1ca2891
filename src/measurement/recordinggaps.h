#pragma once

#include "capture/captureintegrity.h"

#include <QString>

namespace quorvex {

// A recording with a gap (`LeadSamples::recordingHasGaps`) joins stretches of the stream that did
// not follow each other, so intervals and rates measured across the join would be false:
// measurement mode refuses it with this message.
QString recordingGapsMessage(const CaptureIntegrity& integrity);

} // namespace quorvex
