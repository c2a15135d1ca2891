#pragma once

namespace quorvex {

// The constants of the delineation, in seconds and shares. They were chosen on annotated
// recordings; they hold one place so that the scoring tool can try others.
struct DelineationSettings
{
    // QRS: the slopes (wavelet scale 2) at least this share of a lead's steepest are the QRS's;
    // leads whose steepest slope is below leadShare of the steepest lead's do not vote.
    double qrsSlopeShare = 0.15;
    double qrsLeadShare = 0.1;
    // The onset lies where the slope falls below onsetShare of the first QRS slope, the end where
    // it falls below endShare of the last one.
    double qrsOnsetShare = 0.25;
    double qrsEndShare = 0.3;
    // How far before the first and after the last QRS slope the bounds are looked for.
    double qrsReach = 0.05;
    // The QRS bounds over the leads: the onset at this quantile of the leads' onsets, the end at this
    // quantile of their ends (0.5, the median).
    double qrsOnQuantile = 0.1;
    double qrsEndQuantile = 0.75;

    // P and T: the knee of the wave's outer slopes (the trapezium of Zhang et al., 2006) within
    // this time of the steepest point; waves smaller than the least size, or than leadShare of the
    // largest lead's, do not vote.
    double pOnReach = 0.06;
    double pEndReach = 0.033;
    double tOnReach = 0.09;
    double tEndReach = 0.06;
    // The steepest slopes of a wave lie within this time of its peak.
    double pSlopeReach = 0.08;
    double tSlopeReach = 0.08;
    // The P wave ends this long before the QRS onset at the latest.
    double pBeforeQrs = 0.012;
    double pLeastMv = 0.02;
    double tLeastMv = 0.04;
    double pLeadShare = 0.3;
    double tLeadShare = 0.25;
    // The earliest P peak before the QRS onset, and the earliest T peak after the J point.
    double pPeakBefore = 0.33;
    // P peaks up to this long before the QRS onset are taken at their size; earlier ones count for
    // less, down to half at the earliest.
    double pPeakUsual = 0.22;
    double tPeakAfterJ = 0.06;
    // The latest T peak after the QRS onset, at one beat per second (it follows the square root of
    // the interval between beats); the latest T end.
    double tPeakLatest = 0.45;
    double tEndLatest = 0.7;
    // A second lobe of the other sign this share of the main one (and no smaller than the least
    // size) belongs to the wave, unless the wave would last longer than the longest.
    double lobeShare = 0.3;
    double pLongest = 0.14;
    double tLongest = 0.35;
    // A P wave is the beat's own when the beats' P waves match the template's this well (median
    // correlation over the beats), and one beat's P when it matches this well.
    double pConsistency = 0.45;
    double pBeatConsistency = 0.3;
    // A rhythm whose successive intervals change by this share of the usual one (median) is
    // irregular, and its P waves must match this well.
    double irregularRhythm = 0.12;
    double pConsistencyIrregular = 0.75;
    // The waves between beats (the TQ stretch, less its trend), as a share of the P wave's size,
    // from which the recording's atrial activity is fibrillation or flutter and no beat has a P wave.
    double atrialActivity = 0.8;
};

} // namespace quorvex
