#pragma once

#include "platform/personname.h"

#include <QDate>
#include <QFlags>
#include <QString>
#include <QTime>

namespace quorvex {

enum class ScheduledSex
{
    Unknown,
    Male,
    Female,
    Other
};

// One scheduled procedure step of the hospital's worklist, as this station may use it.
//
// Every text was decoded by the response's specific character set (ISO_IR 100, ISO_IR 192 and the
// others DCMTK converts) and made safe: control and invisible formatting characters are gone, runs
// of blanks are one blank, and no value is longer than DICOM allows for it. Identifiers (patient
// ID, accession number, Study Instance UID, station AE title) are kept only when they are valid as
// they came, never cut or mended: an identifier that is too long, multi-valued or malformed is left
// empty and named in `problems`, so that it can never match the wrong patient or order. Names and
// descriptions that were too long are cut and flagged.
struct ScheduledProcedure
{
    enum class Problem
    {
        None = 0,
        UnknownCharacterSet = 0x1, // texts were read as plain ASCII, other bytes replaced
        PatientIdDropped = 0x2,    // invalid patient ID left out
        AccessionDropped = 0x4,    // invalid accession number left out
        StudyUidDropped = 0x8,     // invalid Study Instance UID left out
        StationDropped = 0x10,     // invalid station AE title left out
        TextCut = 0x20,            // a name or description was longer than DICOM allows and was cut
        InvalidDate = 0x40,        // a birth date or scheduled date or time that is no date or time
        ExtraValues = 0x80         // a name or text held further values ("\") or name groups ("=")
    };
    Q_DECLARE_FLAGS(Problems, Problem)

    PersonName patientName;
    QString patientId;
    QDate birthDate; // invalid when not given or not a date
    ScheduledSex sex = ScheduledSex::Unknown;
    QString accessionNumber;
    QString requestedProcedureDescription;
    QString requestedProcedureId;
    PersonName referringPhysician;
    QDate scheduledDate; // invalid when not given
    QTime scheduledTime; // invalid when not given
    QString scheduledStepDescription;
    QString studyInstanceUid;
    QString stationAeTitle;
    QString modality;
    Problems problems;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ScheduledProcedure::Problems)

} // namespace quorvex
