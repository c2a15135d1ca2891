#pragma once

#include "domain/exam.h"
#include "domain/id.h"
#include "domain/recording.h"
#include "storage/keysetpage.h"
#include "storage/patientrecords.h"
#include "storage/storagefailure.h"

#include <QDate>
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

private:
    Database& m_db;
};

} // namespace quorvex
