#pragma once

#include "fiducials.h"

#include <QString>

#include <vector>

namespace quorvex::scoring {

// The errors of a delineation against a reference, beat by beat: QRS detection (sensitivity and
// positive predictivity, a beat found within 150 ms of a reference QRS), each point's error in ms,
// and the P waves found where the reference has none and missed where it has one.
class Score
{
public:
    // One recording: the reference beats, the beats found, and the stretch the reference covers
    // (beats found outside it are neither right nor wrong).
    void add(const std::vector<BeatPoints>& reference, const std::vector<BeatPoints>& found, double from,
             double to);
    void merge(const Score& other);

    int truePositives() const { return m_truePositives; }
    int falseNegatives() const { return m_falseNegatives; }
    int falsePositives() const { return m_falsePositives; }
    double sensitivity() const;
    double predictivity() const;
    // Errors in ms (found - reference).
    const std::vector<double>& errors(Fiducial f) const { return m_errors[std::size_t(f)]; }
    double meanMs(Fiducial f) const;
    double sdMs(Fiducial f) const;
    int pMissed() const { return m_pMissed; }
    int pFalse() const { return m_pFalse; }
    int pInFibrillation() const { return m_pInFibrillation; }
    int fibrillationBeats() const { return m_fibrillationBeats; }

    // Whether every goal holds: |mean| within 5 ms (T end 10 ms), SD within the CSE tolerance,
    // sensitivity and predictivity at least 99.5 %, no P in fibrillation.
    bool meetsGoals() const;
    // A Markdown table of the figures.
    QString table(const QString& title) const;

private:
    std::array<std::vector<double>, kFiducials> m_errors;
    int m_truePositives = 0;
    int m_falseNegatives = 0;
    int m_falsePositives = 0;
    int m_pMissed = 0;
    int m_pFalse = 0;
    int m_pInFibrillation = 0;
    int m_fibrillationBeats = 0;
};

} // namespace quorvex::scoring
