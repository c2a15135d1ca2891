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

std::unique_ptr<DataModule> DataModule::open(std::unique_ptr<Database> db, QString* message)
{
    if (!db)
        return nullptr;
    auto module = std::make_unique<DataModule>(std::move(db));
    if (!module->prepare(message))
        return nullptr;
    return module;
}

bool DataModule::prepare(QString* message)
{
    if (!DatabaseSchema::prepare(*m_db, message, &m_notice))
        return false;
    if (!m_exams.open()) {
        if (message)
            *message = QStringLiteral("Erro Banco de dados : ") + m_exams.lastError();
        return false;
    }
    return true;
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
