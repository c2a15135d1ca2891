#pragma once

#include "fiducials.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace quorvex {
class CapturePipeline;
}

namespace quorvex::scoring {

// A run of the simulated device as the program records it: `seconds` of its stream in the '~'
// variant (all of it in the history, so that sample i is frame i) decoded into the capture store,
// with the truth file of the run. False with the reason when the options are wrong.
bool simulate(const QStringList& options, double seconds, CapturePipeline& capture, QByteArray& truth,
              QString& error);

// The beats of a truth file (header beat,p_on,p_end,qrs_on,s_end,t_on,t_end,r); `fibrillation`
// marks beats that may not have a P wave.
std::vector<BeatPoints> truthBeats(const QByteArray& csv, bool fibrillation);

} // namespace quorvex::scoring
