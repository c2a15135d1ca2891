#pragma once

#include "capture/leadset.h"
#include "measurement/measurementset.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorvex {

enum class PatientSex
{
    Unknown,
    Male,
    Female
};

enum class AgeUnit
{
    Years,
    Months,
    Days
};

// One interval, rate or axis result: the text the operator saw and its number (seconds for the
// intervals, beats per minute for the rate, degrees for the axes); no number when the text
// holds none.
struct ExportResult
{
    QString text;
    std::optional<double> value;
};

// Everything the standard formats carry from one open exam, in plain values: who the patient is,
// when the recording was made and by whom, its scale, the measured results, the report text and
// the twelve leads. Built from the open exam in one place; every writer reads only this.
struct ExportExam
{
    QString examNumber;
    QString patientName;
    QString patientId; // taxpayer number, the identifier every Brazilian system knows; else the registry's
    QDate birthDate;   // invalid when not given
    PatientSex sex = PatientSex::Unknown;
    std::optional<int> age;
    AgeUnit ageUnit = AgeUnit::Years;
    std::optional<double> weightKg;
    std::optional<double> heightCm;
    std::optional<int> systolicMmHg;
    std::optional<int> diastolicMmHg;

    QDateTime recordedAt; // invalid when the exam carries no valid collection date
    QString recordedBy;
    QString requestingPhysician;
    QString reportingPhysician;
    QString clinicalData;
    QString reportText;

    // Gain index of the recording: 0, 1, 2 for 5, 10, 20 mm/mV; anything else is unknown.
    int gainIndex = 1;
    int filterIndex = 1;

    PerInterval<ExportResult> results;

    // Samples relative to the middle of the converter's range (count - 512), lead-major:
    // sample i of lead k is element k * frames + i.
    int frames = 0;
    std::vector<std::int16_t> samples;

    std::int16_t sample(Lead lead, int i) const { return samples[std::size_t(leadIndex(lead)) * frames + i]; }
    // Counts per millivolt by the gain (50, 100, 200); 0 for an unknown gain.
    int countsPerMillivolt() const;
    // Microvolts of one count (20, 10, 5); 0 for an unknown gain.
    int microvoltsPerCount() const;
    double durationSeconds() const { return double(frames) / kSamplesPerSecond; }
    // The collection time, or 1 January 1985 00:00 (the first date EDF can hold), which every
    // format shows for a recording whose collection date is not known.
    QDateTime startTime() const;
};

} // namespace quorvex
