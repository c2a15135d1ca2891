#pragma once

#include "ecgmodel.h"

#include <QByteArray>

#include <vector>

namespace quorvex {

// The ground truth of a run of frames frames as CSV: the header
// "beat,p_on,p_end,qrs_on,s_end,t_on,t_end,r" and one row per beat that lies wholly in the run
// (P onset, or QRS onset for a beat without P wave, to T end), numbered from 1. Each value is the
// index of the frame nearest to that point, frame 0 being the first frame generated and every frame
// counted whether it was sent, damaged or dropped; a beat without P wave (a premature ventricular
// beat, atrial fibrillation, pacing) leaves p_on and p_end empty, and a paced beat's qrs_on is the
// frame of its spike.
QByteArray truthCsv(const std::vector<BeatTimes>& beats, long long frames);

} // namespace quorvex
