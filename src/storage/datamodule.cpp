#include "storage/datamodule.h"

#include "storage/databaseschema.h"

namespace quorvex {

DataModule::DataModule(std::unique_ptr<Database> db)
    : m_db(std::move(db)), m_patients(*m_db, TableDef::cadastro()), m_exams(*m_db, TableDef::paciente()),
      m_users(*m_db, TableDef::usuarios())
{
    m_exams.setMasterField(QStringLiteral("idPaciente"));
    m_exams.setSortField(QStringLiteral("Exame"));
    // A closed patients table leaves the exams of the last current patient visible.
    m_patients.setCurrentChanged([this] {
        if (m_patients.hasCurrent())
            m_exams.setMasterValue(m_patients.currentKey());
        else if (m_patients.isActive())
            m_exams.setMasterValue(QVariant());
    });
}

DataModule::~DataModule() = default;

ResultOf<std::unique_ptr<DataModule>, StorageFailure> DataModule::open(std::unique_ptr<Database> db)
{
    if (!db)
        return StorageFailure::NoConnection;
    auto module = std::make_unique<DataModule>(std::move(db));
    if (Result<StorageFailure> prepared = module->prepare(); !prepared)
        return prepared;
    return module;
}

Result<StorageFailure> DataModule::prepare()
{
    if (Result<StorageFailure> schema = DatabaseSchema::prepare(*m_db, &m_notice); !schema)
        return schema;
    if (!m_exams.open())
        return {StorageFailure::DatabaseError, m_exams.lastError()};
    return {};
}

void DataModule::shutdown()
{
    for (DataTable* t : {&m_users, &m_exams}) {
        if (t->isEditing() && !t->post())
            t->cancel();
        t->close();
    }
}

} // namespace quorvex
