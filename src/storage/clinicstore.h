#pragma once

#include "storage/examrecords.h"
#include "storage/patientrecords.h"

namespace quorvex {

class Database;

// The clinic's patients and exams over one connection, taking and giving domain values. It keeps
// nothing between calls (no current patient or exam: that is the windows' selection); every
// operation says whether it was done and, when not, why.
class ClinicStore
{
public:
    explicit ClinicStore(Database& db) : m_db(db), m_patients(db), m_exams(db) {}

    Database& database() { return m_db; }

    // Patients (PatientRecords).
    ResultOf<Page<PatientRow>, StorageFailure> findPatients(const QString& prefix, const PageRequest& request)
    {
        return m_patients.findPatients(prefix, request);
    }
    ResultOf<std::optional<domain::Patient>, StorageFailure> firstPatientNamed(const QString& name)
    {
        return m_patients.firstPatientNamed(name);
    }
    ResultOf<std::vector<domain::PatientId>, StorageFailure> patientsNamed(const QString& name)
    {
        return m_patients.patientsNamed(name);
    }
    ResultOf<std::optional<domain::Patient>, StorageFailure> loadPatient(domain::PatientId id)
    {
        return m_patients.loadPatient(id);
    }
    ResultOf<qint64, StorageFailure> examCount(domain::PatientId id) { return m_patients.examCount(id); }

    // Exams (ExamRecords).
    ResultOf<Page<ExamRow>, StorageFailure> examsOf(domain::PatientId patient, const PageRequest& request)
    {
        return m_exams.examsOf(patient, request);
    }
    ResultOf<std::optional<FoundExam>, StorageFailure> findExam(domain::PatientId patient,
                                                                const QString& number)
    {
        return m_exams.findExam(patient, number);
    }
    ResultOf<StoredExam, StorageFailure> loadExam(domain::ExamId id) { return m_exams.loadExam(id); }

private:
    Database& m_db;
    PatientRecords m_patients;
    ExamRecords m_exams;
};

} // namespace quorvex
