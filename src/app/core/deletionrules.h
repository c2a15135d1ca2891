#pragma once

#include "domain/id.h"
#include "platform/result.h"
#include "users/usersfailure.h"

#include <optional>

namespace quorvex {

class ClinicStore;
class MessageSink;

// The registry's deletions of a patient or an exam: the refusals, the user's confirmation
// ("Confirmação de Exclusão") and the store's deletion. Each gives whether the row was deleted
// (false when the user declined), or why it was refused.
class DeletionRules
{
public:
    DeletionRules(ClinicStore& store, MessageSink& messages) : m_store(store), m_messages(messages) {}

    // "Excluir Paciente": refused without a patient, and without asking when he has exams; an exam
    // filed for him by another workstation while the question was open keeps him too.
    ResultOf<bool, UsersFailure> deletePatient(std::optional<domain::PatientId> patient);
    // "Excluir Exame": refused without an exam.
    ResultOf<bool, UsersFailure> deleteExam(std::optional<domain::ExamId> exam);

private:
    ClinicStore& m_store;
    MessageSink& m_messages;
};

} // namespace quorvex
