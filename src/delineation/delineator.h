#pragma once

#include "delineation/delineation.h"
#include "delineation/delineationfailure.h"
#include "delineation/delineationsettings.h"
#include "delineation/recordingsignals.h"
#include "platform/result.h"

namespace quorvex {

class LeadSamples;

// Finds the beats of a 12-lead recording and the waves of each. The beats are found over all the
// leads at once; beats of one shape are aligned on their QRS complexes and make a median beat, whose
// waves are delineated lead by lead and combined over the leads; each beat takes its template's
// waves at its own alignment, and its P wave only when its own P matches the template's and the
// waves between the beats are not as large as it (atrial fibrillation or flutter). The baseline is
// a spline through the isoelectric PR segment of every beat.
class Delineator
{
public:
    explicit Delineator(DelineationSettings settings = {});

    // The first `length` samples of every lead of the capture store, at the device's gain in counts
    // per millivolt.
    ResultOf<Delineation, DelineationFailure> delineate(const LeadSamples& samples, int length,
                                                        int countsPerMillivolt) const;
    ResultOf<Delineation, DelineationFailure> delineate(const RecordingSignals& signals) const;

private:
    DelineationSettings m_settings;
};

// Counts per millivolt at the device's gain index (0, 1, 2 for 5, 10, 20 mm/mV); an unknown index
// is taken as 10 mm/mV.
int countsPerMillivolt(int gainIndex);

} // namespace quorvex
