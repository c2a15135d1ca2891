#pragma once

#include "storage/datatable.h"
#include "storage/storagefailure.h"

#include <QString>

#include <memory>

namespace quorvex {

class Database;
struct DatabaseSettings;

// TDataModule1: the connection and the three tables of the program. The exams table is the detail
// of the patients table: it shows only the exams of the current patient, whatever its order.
class DataModule
{
public:
    // Takes an open connection.
    explicit DataModule(std::unique_ptr<Database> db);
    ~DataModule();
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;

    // Over a connection from the platform (SqlDatabase::connect): brings the schema up to date
    // and makes the exams table active, or says why the database cannot be used.
    static ResultOf<std::unique_ptr<DataModule>, StorageFailure> open(std::unique_ptr<Database> db);
    // Schema and the exams table, for a connection handed to the constructor.
    Result<StorageFailure> prepare();
    // What the user should be told about the stored data after opening (repeated exams kept from
    // an earlier version); empty when there is nothing to say.
    const QString& notice() const { return m_notice; }

    Database& database() { return *m_db; }
    // TPaciente: table "Cadastro" (patients).
    DataTable& TPaciente() { return m_patients; }
    // TExames: table "Paciente" (exams), detail of TPaciente through "idPaciente".
    DataTable& TExames() { return m_exams; }
    // TUsuario: table "Usuarios".
    DataTable& TUsuario() { return m_users; }

    // At shutdown: a pending edit or insertion of users and exams is posted, and both are closed.
    void shutdown();

private:
    std::unique_ptr<Database> m_db;
    DataTable m_patients;
    DataTable m_exams;
    DataTable m_users;
    QString m_notice;
};

} // namespace quorvex
