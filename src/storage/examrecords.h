#pragma once

#include "domain/exam.h"
#include "domain/id.h"
#include "domain/recording.h"
#include "storage/keysetpage.h"
#include "storage/patientrecords.h"
#include "storage/storagefailure.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

namespace quorvex {

class Database;

// One exam as the exams' grid shows it: its number, who reported and recorded it and when, and
// who changed it last.
struct ExamRow
{
    domain::ExamId id;
    RowKey key;
    QString number;
    QString reportingPhysician;
    QString reportingCrm;
    QDate reportDate;
    QTime reportTime;
    QString collector;
    QDate collectionDate;
    QTime collectionTime;
    QString modifiedBy;
    QDate modificationDate;
    QTime modificationTime;
};

// A stored exam found by its number: which row, the number as stored and its report.
struct FoundExam
{
    domain::ExamId id;
    QString number;
    QString report;
};

// A stored exam and its recording. The exam's patient is named by its key; the patient's own data
// is the patients' table's (PatientRecords::loadPatient).
struct StoredExam
{
    domain::Exam exam;
    // None when the row holds no readable recording (the exam is shown without its traces).
    std::optional<domain::Recording> recording;
};

// The date and time a filed report gets: the moment of the save, or, for an exam read from an exam
// file, the ones the file holds (filing a file changes none of its values).
enum class ReportMoment
{
    Now,
    AsRead
};

// What an exam row is written from.
struct ExamRowWrite
{
    // The exam's fields as typed (the patient window's texts over the open exam's), its measured
    // results and marked points; exam.patient is whose row it is.
    const domain::Exam& exam;
    // The recording as the row keeps it ("Curva").
    QByteArray picture;
    ReportMoment moment = ReportMoment::Now;
    QDateTime now;
    // Who changes a stored row.
    QString modifiedBy;
};

// The exams' table ("Paciente", one row per exam), read a statement at a time: nothing is kept
// between calls.
class ExamRecords
{
public:
    explicit ExamRecords(Database& db) : m_db(db) {}

    // The patient's exams in number order (exams without a number where the engine puts nulls):
    // from the first without request.from, else the next rows that way.
    ResultOf<Page<ExamRow>, StorageFailure> examsOf(domain::PatientId patient, const PageRequest& request);
    // The patient's first exam, in number order, of that number exactly; an empty number finds an
    // exam stored without one.
    ResultOf<std::optional<FoundExam>, StorageFailure> findExam(domain::PatientId patient,
                                                                const QString& number);
    // The exam of that key with its recording, in one statement; NoExam when no row has it.
    ResultOf<StoredExam, StorageFailure> loadExam(domain::ExamId id);

    // The writes below run inside the caller's transaction; a failure says why (ExamWrite,
    // ReportWrite, CurveNotSaved) and leaves the rollback to the caller.

    // A new row, or the row `over` with the modification stamp: every field by its row source (a
    // report only from 11 characters on, else empty; a date or time that is no date or time
    // leaves the stored one), the results and ST levels trimmed, the marked points, the recording.
    ResultOf<domain::ExamId, StorageFailure> writeExam(std::optional<domain::ExamId> over,
                                                       const ExamRowWrite& write);
    // Only the report fields, as typed, and the moment of the report.
    Result<StorageFailure> writeReport(domain::ExamId id, const domain::Exam& exam, const QDateTime& now);
    // Only the recording.
    Result<StorageFailure> writeRecording(domain::ExamId id, const QByteArray& picture);

private:
    Database& m_db;
};

} // namespace quorvex
