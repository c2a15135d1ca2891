#pragma once

#include "platform/result.h"

#include <QString>

namespace quorvex {

// Why a recording could not be delineated, or its marks not placed.
enum class DelineationFailure
{
    TooShort,     // fewer samples than one second of recording
    NoSignal,     // every lead is flat, at a rail or saturated
    NoBeat,       // the leads carry a signal, but no beat stands out of it
    TooFewBeats,  // the marks need three beats in a row within the measurement picture
    RecordingGap, // the recording joins stretches of the stream that did not follow each other
};

// The text the user reads about a failed automatic measurement.
QString delineationMessage(const Result<DelineationFailure>& failed);

} // namespace quorvex
