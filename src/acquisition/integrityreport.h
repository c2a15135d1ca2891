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
    // The recording ran longer than an exam keeps: only its last 8.3 seconds were kept (told once
    // the recording has stopped).
    bool onlyLastSecondsKept = false;

    // The status bar's text: "Registro: últimos 8,3 s" for a recording longer than that, and
    // "Registro com falhas: 5000 bytes perdidos" ("Registro com falhas" when the device stopped
    // sending and went on) for one with a gap, both joined when both hold; empty for a whole
    // recording of at most 8.3 seconds.
    QString notice() const;
};

} // namespace quorvex
