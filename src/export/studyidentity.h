#pragma once

#include "export/exportexam.h"
#include "export/exportfailure.h"

#include <QByteArray>
#include <QString>

namespace quorvex {

// What the hospital's order gives an exam that came from the worklist; empty fields when the exam
// was not ordered there.
struct StudyOrder
{
    QString accessionNumber;    // SH: at most 16 characters
    QString studyInstanceUid;   // the study the order opened; the exam's own otherwise
    QString referringPhysician; // as the clinic writes the name; the exam's requesting physician otherwise
    QString requestedProcedure; // the study's description when given
};

// The identifiers and order values that the DICOM objects of one version of an exam carry: the
// 12-lead ECG waveform and the report page are two series of one study.
struct StudyIdentity
{
    QString studyInstanceUid;
    QString waveformSeriesUid;
    QString waveformInstanceUid;
    QString reportSeriesUid;
    QString reportInstanceUid;
    QString accessionNumber;
    QString referringPhysician; // empty: the exam's requesting physician
    QString studyDescription;   // empty: the description of the file export
};

// The identity of `version` (1, 2, ...) of an exam.
//
// The UIDs are derived, never drawn at random, so that sending the same version again gives the
// same UIDs and the PACS replaces what it holds instead of keeping a copy. Each is "2.25." followed
// by the decimal value of a name-based UUID (version 5, SHA-1) in Quorvex's own namespace, of a
// name made of the exam's identity and the object's role:
//   - the exam's identity is its number, its collection date and time and the SHA-256 of its
//     recording (every sample of every lead, the gain): what never changes once an exam is
//     recorded, whatever is later corrected in the patient's record, and which no two exams share
//     even when two workstations' counters give the same number;
//   - the study and each series (waveform, report) are named by the identity alone, so that every
//     version of an exam stays in one study and its two series;
//   - each instance is named by the identity and the version, so that a new version (a report
//     written or changed) is a new instance, as DICOM asks of changed content.
// An order's Study Instance UID, when given, is the study's instead. An order value DICOM cannot
// carry (a malformed UID, an accession number over 16 characters) is refused (Encoding, the detail
// naming it), never cut.
ResultOf<StudyIdentity, ExportFailure> studyIdentity(const ExportExam& exam, int version,
                                                     const StudyOrder& order = {});

// "2.25." and the decimal value of the name-based UUID of `name` in Quorvex's namespace: at most
// 44 characters.
QString derivedUid(const QByteArray& name);

} // namespace quorvex
