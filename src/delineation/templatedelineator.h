#pragma once

#include "delineation/beattemplate.h"
#include "delineation/delineationsettings.h"

#include <array>
#include <optional>

namespace quorvex {

// The waves of a template, as indexes of the template (fractions allowed), and the leads whose P
// wave counted.
struct TemplateWaves
{
    double qrsOn = 0.0;
    double qrsEnd = 0.0;
    double r = 0.0;
    std::optional<double> pOn;
    std::optional<double> pEnd;
    std::optional<double> tOn;
    std::optional<double> tEnd;
    std::array<bool, kLeadCount> pLeads{};
    bool qrsFound = false;
};

// Delineates one template lead by lead and takes the median of each bound over the leads that show
// the wave well (multi-lead rule: every bound as the leads agree on it, an outlying lead cannot
// move it). The QRS bounds follow Martínez et al. (2004): the first and last slopes of the complex
// at wavelet scale 2, and the points before and after them where the slope has died down. The P
// and T bounds are the knees of their outer slopes on the smoothed template.
class TemplateDelineator
{
public:
    TemplateDelineator(const BeatTemplate& beat, const DelineationSettings& settings, double usualInterval);

    TemplateWaves delineate() const;

private:
    struct LeadWave
    {
        bool found = false;
        double on = 0.0;
        double end = 0.0;
        double size = 0.0;
    };

    void findQrs(TemplateWaves& waves) const;
    void findT(TemplateWaves& waves) const;
    void findP(TemplateWaves& waves, double earliest) const;
    // How one wave is looked for: where its slopes lie, how far its knees, its least size, its
    // longest duration.
    struct WaveSearch
    {
        int slopeReach = 0;
        int onReach = 0;
        int endReach = 0;
        double leastMv = 0.0;
        int longest = 0;
        // Peaks before this index count for less, down to half at `from` (a P wave is looked for
        // near its QRS first).
        int fullWeightFrom = 0;
    };
    LeadWave findWave(const Signal& s, int from, int to, int onLimit, int endLimit,
                      const WaveSearch& search) const;

    const BeatTemplate& m_beat;
    const DelineationSettings& m_settings;
    double m_usualInterval;
    // Per lead: the template smoothed for the P and for the T waves, and the QRS scale's slopes.
    std::array<Signal, kLeadCount> m_smoothP;
    std::array<Signal, kLeadCount> m_smoothT;
    std::array<Signal, kLeadCount> m_slopes;
};

// Where a slope that ends at `steepest` levels off, between it and `last`: the far corner of the
// trapezium of greatest area under the signal (Zhang et al., IEEE TBME 2006). The same mirrored
// for the start of a slope, between `first` and `steepest`.
double kneeAfter(const Signal& s, int steepest, int last);
double kneeBefore(const Signal& s, int first, int steepest);

} // namespace quorvex
