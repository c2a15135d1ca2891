#pragma once

#include "capture/leadset.h"
#include "domain/exam.h"
#include "measurement/measurementset.h"

#include <QColor>
#include <QDate>
#include <QImage>
#include <QString>

#include <array>

namespace quorvex {

class LeadSamples;

// What the print panel chooses: orientation, the amplitude table, and the grid (the engineering
// panel's "S/Grade na impressão" takes it away).
struct ReportOptions
{
    bool landscape = false;
    bool amplitudes = false;
    bool grid = true;
};

// Rows of the amplitude table: the four waves, then the ST level.
inline constexpr int kReportAmplitudeRows = kAmplitudeRows + 1;

// The texts printed on the page, as the windows show them.
struct ReportTexts
{
    QString examNumber;
    QString patientName;
    QString sex; // "Masc." or "Fem."
    QString age;
    QString ageUnit; // "Ano(s)", "Mês(es)" or "Dia(s)"
    QString weight;
    QString height;
    QString bodyMassIndex;
    QString systolic;
    QString diastolic;
    QString totalCholesterol;
    QString hdlCholesterol;
    QString ldlCholesterol;
    QString glycaemia;
    QString triglycerides;
    QString medication;
    QString clinicalData; // several lines
    QString reportText;   // several lines
    QString requestingPhysician;
    QString reportingPhysician;
    QString reportingCrm;
    PerInterval<QString> intervals;
    std::array<PerLead<QString>, kReportAmplitudeRows> amplitudes;
    QString gainText;   // as the status bar shows it, "Ganho : 10mm/mV"
    QString filterText; // "Filtro : Ligado"
    QString collectionDate;
    QString collectionTime;
    QString reportDate; // "(null)" or empty: not printed
    QString reportTime;
    QString printingDate;
};

// Everything one report page is composed from.
struct ReportRequest
{
    ReportOptions options;
    ReportTexts texts;
    // The recording; no traces without it.
    const LeadSamples* samples = nullptr;
    // First sample of the twelve lead sections: the review position.
    int reviewPosition = 0;
    // The gain of the recording (0, 1, 2: 5, 10, 20 mm/mV), which the calibration pulses show.
    int gainIndex = 1;
    Lead rhythmLead = Lead::D2;
    QRgb gridColour = qRgb(219, 255, 219);
    QRgb traceColour = qRgb(0, 0, 64);
    // The clinic's logo; none when null.
    QImage logo;
};

// The texts of an exam as the page prints them: identification, clinical values, physicians, dates,
// the report and the measured values (amplitudes and ST levels by lead, intervals and axes),
// printed on `printingDate` (today, by the caller's clock). Gain and filter are the caller's: the
// page shows them as the status bar does.
ReportTexts reportTexts(const domain::Exam& exam, const QDate& printingDate);

} // namespace quorvex
