#pragma once

#include "domain/clinicalvalues.h"
#include "domain/fieldvalue.h"
#include "domain/id.h"
#include "domain/measurements.h"
#include "domain/patient.h"
#include "domain/report.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <cstdint>

namespace quorvex::domain {

// One exam: whose it is, as the exam carries the patient's data, its clinical values, the
// recording's stamp and settings, the report and the measurement. One row of the exams' table.
struct Exam
{
    ExamId id;
    PatientId patient;
    Patient patientData;
    QString number; // year and counter, "%d%05d"; up to 20 characters
    ClinicalValues clinical;
    Report report;
    FieldValue<QDate> collectionDate;
    FieldValue<QTime> collectionTime;
    QString collector;       // the user who recorded it; up to 50 characters
    std::uint8_t gain = 0;   // gain index of the recording (5, 10, 20 mm/mV)
    std::uint8_t filter = 0; // filter index of the recording
    Measurements measurements;

    bool operator==(const Exam&) const = default;
};

} // namespace quorvex::domain
