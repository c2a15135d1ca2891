/*
 * Turns each UsersFailure into the Portuguese text the message sink shows. detail carries either a
 * storage error text, passed to withReason() with a heading for the failing table, or a waiting
 * time in seconds for the login-attempt limits. Declined confirmations and a missing mode get
 * empty text. Several failures share one message.
 */
#include "users/usersfailure.h"

#include "storage/storagefailure.h"

namespace quorvex {

QString usersMessage(UsersFailure reason, const QString& detail)
{
    switch (reason) {
    case UsersFailure::WrongPassword:
        // An empty detail gives the plain message; otherwise detail is the number of seconds to
        // wait, so "30" yields "...aguarde 30 s antes de tentar de novo."
        if (detail.isEmpty())
            return QStringLiteral("Senha incorreta");
        return QStringLiteral("Senha incorreta\nMuitas tentativas: aguarde %1 s antes de tentar de novo.")
            .arg(detail);
    case UsersFailure::TooManyAttempts:
        // detail is the waiting time in seconds and fills %1.
        return QStringLiteral(
                   "Muitas tentativas com senha incorreta para este login: aguarde %1 s e tente de "
                   "novo.")
            .arg(detail);
    case UsersFailure::MaintenanceLoginOff:
        return QStringLiteral("Login de manutenção desativado: o administrador não definiu sua senha.");
    case UsersFailure::LoginNotFound:
        return QStringLiteral("Login não localizado");
    case UsersFailure::NoUsersYet:
        return QStringLiteral("Nenhum usuário cadastrado , entrar como ADMIN e cadastrar usuário MASTER");
    case UsersFailure::LoginTable:
        // withReason(), declared with the storage failures, receives the table's heading and the
        // storage detail.
        return withReason("Erro Banco de dados : Tabela Login Usuario", detail);
    case UsersFailure::UserTable:
        return withReason("Erro Banco de dados : Tabela Usuario", detail);
    case UsersFailure::PatientNameMissing:
        return QStringLiteral("Favor digitar o Nome do paciente");
    case UsersFailure::PatientAddressMissing:
        return QStringLiteral("Favor digitar o endereço do paciente");
    case UsersFailure::PatientBirthDateMissing:
        return QStringLiteral("Favor digitar data de nascimento do paciente");
    case UsersFailure::PatientCpfInvalid:
        return QStringLiteral("CPF invalido");
    case UsersFailure::PatientSexMissing:
        return QStringLiteral("Favor escolher o sexo do paciente ");
    case UsersFailure::PatientCpfExists:
        return QStringLiteral("CPF já existe");
    // These three yield empty text: the user declined a question, or the window had no mode.
    case UsersFailure::HomonymDeclined:
    case UsersFailure::NoRegistrationMode:
    case UsersFailure::UserDeletionDeclined:
        return {};
    case UsersFailure::UserNameMissing:
    // A missing name and an empty user search share one message.
    case UsersFailure::UserSearchEmpty:
        return QStringLiteral("Favor digitar um Nome");
    case UsersFailure::UserCpfInvalid:
        // The user's CPF refusal asks for a CPF to be typed, unlike the patient's "CPF invalido".
        return QStringLiteral("Favor digitar um CPF");
    case UsersFailure::UserCrmMissing:
        return QStringLiteral("Favor digitar um CRM");
    case UsersFailure::UserLoginTooShort:
        // The "4 or more" texts match check(): a login shorter than 4 characters and a password of
        // 3 or fewer are refused.
        return QStringLiteral("Favor digitar um Login com 4 digitos ou mais");
    case UsersFailure::UserPasswordTooShort:
        return QStringLiteral("Favor digitar uma Senha com 4 digitos ou mais");
    case UsersFailure::UserConfirmationTooShort:
        return QStringLiteral("Favor redigitar senha");
    case UsersFailure::UserPasswordsDiffer:
        return QStringLiteral("Senhas diferentes favor digitar novamente");
    case UsersFailure::UserCrmTaken:
        return QStringLiteral("CRM já cadastrado");
    case UsersFailure::UserNameTaken:
        return QStringLiteral("Nome já cadastrado");
    case UsersFailure::UserLoginTaken:
        return QStringLiteral("Login já cadastrado");
    case UsersFailure::UserWrite:
        return withReason("Erro Banco de dados : Tabela Grava Usuario", detail);
    case UsersFailure::UserDelete:
        return withReason("Erro Banco de dados : Tabela Exclui Usuario", detail);
    case UsersFailure::PatientTable:
        return withReason("Erro Banco de dados : Tabela Paciente", detail);
    case UsersFailure::ExamTable:
        return withReason("Erro Banco de dados : Tabela Exame", detail);
    case UsersFailure::UserNotAllowed:
        return QStringLiteral("Usuário não permitido , favor utilizar usuário cadastrado");
    case UsersFailure::NoUserRegistered:
        return QStringLiteral(
            "Favor incluir cadastro de um usuário antes de começar a inclusão de pacientes");
    case UsersFailure::NoPatientToEdit:
        return QStringLiteral("Favor incluir um paciente");
    case UsersFailure::NoPatientToDelete:
        return QStringLiteral("Sem paciente para excluir");
    case UsersFailure::PatientHasExams:
        return QStringLiteral("Limpar todos os exames antes da exclusão do paciente");
    case UsersFailure::NoExamToDelete:
        return QStringLiteral("Todos exames já foram excluidos");
    // Differs from NoPatientToEdit's text only in the capital "P".
    case UsersFailure::NoPatientForExam:
        return QStringLiteral("Favor incluir um Paciente");
    case UsersFailure::NoExamToEdit:
        return QStringLiteral("Não existe exame para editar");
    case UsersFailure::NoExamToView:
        return QStringLiteral("Não existe exame para visualizar");
    case UsersFailure::NoPatientRow:
        return QStringLiteral("Favor utilizar tecla Novo Paciente na primeira vez");
    case UsersFailure::NothingToPrint:
        return QStringLiteral("Sem dados para impressão");
    case UsersFailure::NoExamToExport:
        return QStringLiteral("Não existe exame para exportar");
    case UsersFailure::UserNotFound:
        return QStringLiteral("Nome não localizado");
    }
    // Any value the switch does not list gets empty text.
    return {};
}

} // namespace quorvex
