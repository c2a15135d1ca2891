#pragma once

#include "domain/id.h"
#include "domain/patient.h"
#include "storage/keysetpage.h"
#include "storage/storagefailure.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace quorvex {

class Database;

// One patient as the patients' grid shows it.
struct PatientRow
{
    domain::PatientId id;
    RowKey key;
    QString name;
    QString sex;
    QString cpf;
    QDate birthDate;
};

// The patients' table ("Cadastro"), read and written a statement at a time: nothing is kept
// between calls. Exact searches compare as the clinic types (case and trailing blanks count); a
// value too long for its column, empty or holding a null character matches no patient.
class PatientRecords
{
public:
    explicit PatientRecords(Database& db) : m_db(db) {}

    // Without request.from: the rows around the first patient, in name order, whose name begins
    // with `prefix` (`%` and `_` plain), up to request.count of them, half before it; `match` is its
    // index, and no rows and -1 when no name begins so. With request.from: the next rows that way.
    ResultOf<Page<PatientRow>, StorageFailure> findPatients(const QString& prefix,
                                                            const PageRequest& request);
    // Where the first patient, in name order, whose name begins with `prefix` stands; none when no
    // name begins so. One row read: what a grid asks at each key press.
    ResultOf<std::optional<RowKey>, StorageFailure> firstPatientBeginningWith(const QString& prefix);
    // The first patient, in the table's order, named exactly `name`.
    ResultOf<std::optional<domain::Patient>, StorageFailure> firstPatientNamed(const QString& name);
    // Every patient named exactly `name`, in the table's order.
    ResultOf<std::vector<domain::PatientId>, StorageFailure> patientsNamed(const QString& name);
    // The patient of that key, as stored (the name with its blanks); none when no row has it.
    ResultOf<std::optional<domain::Patient>, StorageFailure> loadPatient(domain::PatientId id);
    // How many exams the patient has.
    ResultOf<qint64, StorageFailure> examCount(domain::PatientId id);

    // The writes run inside the caller's transaction; a failure says why (PatientWrite,
    // PatientRewrite) and leaves the rollback to the caller. A date of birth still showing the
    // empty mask is not written: a new patient has none, a stored one keeps his.
    ResultOf<domain::PatientId, StorageFailure> insertPatient(const domain::Patient& patient);
    // Over the row of patient.id.
    Result<StorageFailure> updatePatient(const domain::Patient& patient);

private:
    ResultOf<std::optional<domain::Patient>, StorageFailure> patientWhere(const QString& condition,
                                                                          const QVariantList& values);

    Database& m_db;
};

} // namespace quorvex
