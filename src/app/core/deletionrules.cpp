#include "app/core/deletionrules.h"

#include "platform/messagesink.h"
#include "storage/clinicstore.h"

namespace quorvex {

namespace {

const QString kDeletionTitle = QStringLiteral("Confirmação de Exclusão");

} // namespace

ResultOf<bool, UsersFailure> DeletionRules::deletePatient(std::optional<domain::PatientId> patient)
{
    if (!patient)
        return UsersFailure::NoPatientToDelete;
    const ResultOf<qint64, StorageFailure> exams = m_store.examCount(*patient);
    if (!exams)
        return {UsersFailure::PatientTable, exams.detail()};
    if (exams.value() > 0)
        return UsersFailure::PatientHasExams;
    if (!m_messages.confirm(kDeletionTitle, QStringLiteral("Confirma exclusão do Paciente ?")))
        return false;
    const ResultOf<PatientDeletion, StorageFailure> deleted = m_store.deletePatient(*patient);
    if (!deleted)
        return {UsersFailure::PatientTable, deleted.detail()};
    if (deleted.value() == PatientDeletion::HasExams)
        return UsersFailure::PatientHasExams;
    return true;
}

ResultOf<bool, UsersFailure> DeletionRules::deleteExam(std::optional<domain::ExamId> exam)
{
    if (!exam)
        return UsersFailure::NoExamToDelete;
    if (!m_messages.confirm(kDeletionTitle, QStringLiteral("Confirma exclusão do Exame ?")))
        return false;
    if (const Result<StorageFailure> deleted = m_store.deleteExam(*exam); !deleted)
        return {UsersFailure::ExamTable, deleted.detail()};
    return true;
}

} // namespace quorvex
