#pragma once

#include "platform/result.h"

#include <QString>

namespace quorvex {

// Why an operation of exam storage failed. The detail that goes with a reason is named beside it.
enum class StorageFailure
{
    // The exam file.
    ExamFileUnreadable, // the file cannot be opened; detail: the system's reason
    HeaderLength,       // the header's count line or length is unusable
    EcgLength,          // the ECG section's count line or length is unusable
    HeaderChecksum,     // the header's bytes do not give its checksum
    EcgChecksum,        // the ECG section's bytes do not give its checksum
    HeaderLayout,       // the header holds its checksum but not the fields, values and sections
    ExamFileUnwritable, // the file cannot be written; detail: the system's reason
    NoPatientName,      // an exam file to import names no patient
    TextTooLong,        // a text that tells whose exam it is does not fit its field; detail: the
                        // field, its length and the capacity

    // The database; detail: the engine's reason, when there is one.
    NoConnection,     // the data module was given no connection
    NewerSchema,      // written by a newer program; detail: the schema version it holds
    DatabaseError,    // the database cannot be prepared or opened
    ExamTableClosed,  // the exams table is not active: no exam operation runs
    NoExam,           // no exam row is current
    NoEcg,            // the exam has no recording to store
    PatientSearch,    // the search for the patient failed
    ExamSearch,       // the search for the exam failed
    ExamWrite,        // the exam row cannot be written
    PatientWrite,     // a new patient row cannot be written
    PatientRewrite,   // the current patient row cannot be written
    SavedPatientLost, // a patient row just written is not found
    PatientUndecided, // several stored patients bear the exam's name, and neither its CPF nor its
                      // date of birth tells which of them it belongs to
    ReportWrite,      // the report cannot be written
    CurveNotSaved,    // the recording cannot be put into the exam row
    NoCurve,          // the stored recording is missing or unreadable
    ExamCounter,      // the shared exam counter cannot be advanced
};

// The text the user reads for a failure; empty where the user is told nothing (an exam file that
// cannot be opened).
QString storageMessage(StorageFailure reason, const QString& detail = {});
// A message of the database, followed by the engine's reason on its own line when there is one.
QString withReason(const char* message, const QString& detail);

template <typename Failed>
QString storageMessage(const Failed& failed)
{
    return storageMessage(failed.reason(), failed.detail());
}

} // namespace quorvex
