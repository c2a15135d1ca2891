#pragma once

#include "capture/captureintegrity.h"

#include <QString>

namespace quorvex {

// What the operator and the engineering panel are shown of how whole the device's stream arrived:
// every two seconds, and when a recording begins and ends.
struct IntegrityReport
{
    CaptureIntegrity counts;
    // The history joins stretches of the stream that did not follow each other: the recording
    // (or the one a stop would make now) has a gap.
    bool recordingHasGaps = false;

    // The status bar's text: "Registro com falhas: 5000 bytes perdidos" ("Registro com falhas"
    // when the device stopped sending and went on), empty for a whole recording.
    QString notice() const;
};

} // namespace quorvex
