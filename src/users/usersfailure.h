#pragma once

#include "platform/result.h"

#include <QString>

namespace quorvex {

// Why an operation of the login, the registrations or the patient registry did not go on. The
// detail that goes with a reason is named beside it (the engine's text for a database error).
enum class UsersFailure
{
    // Login.
    WrongPassword,       // the login exists (or is a built-in one) and the password is not its own; the
                         // detail: the seconds the next try must wait, when it must
    TooManyAttempts,     // the login's wrong passwords make this try wait; the detail: seconds left
    MaintenanceLoginOff, // the administrator has set no password for the maintenance login
    LoginNotFound,       // no user of the table has the login
    NoUsersYet,          // the table is empty and the login is not the first-access administrator's
    LoginTable,          // the user table failed during the login
    UserTable,           // the user table cannot be opened

    // Patient registration: the checks in their order, then the duplicates.
    PatientNameMissing,
    PatientAddressMissing,
    PatientBirthDateMissing,
    PatientCpfInvalid,
    PatientSexMissing,
    PatientCpfExists,
    HomonymDeclined, // the user did not confirm a second patient of the same name (nothing shown)
    NoRegistrationMode,

    // User registration: the checks in their order, then the duplicates.
    UserNameMissing,
    UserCpfInvalid,
    UserCrmMissing,
    UserLoginTooShort,
    UserPasswordTooShort,
    UserConfirmationTooShort,
    UserPasswordsDiffer,
    UserCrmTaken,
    UserNameTaken,
    UserLoginTaken,
    UserDeletionDeclined, // the user did not confirm the deletion (nothing shown)
    UserWrite,            // the user row cannot be stored
    UserDelete,           // the user row cannot be deleted

    // Patient registry.
    PatientTable,     // the patient table cannot be opened, or a patient cannot be deleted
    ExamTable,        // the exam table cannot be opened, or an exam cannot be deleted
    UserNotAllowed,   // a login that is not a user of the table adds a patient
    NoUserRegistered, // a patient is added before any user was registered
    NoPatientToEdit,  // "Favor incluir um paciente"
    NoPatientToDelete,
    PatientHasExams,
    NoExamToDelete,
    NoPatientForExam, // "Favor incluir um Paciente"
    NoExamToEdit,
    NoExamToView,
    NoPatientRow, // "Favor utilizar tecla Novo Paciente na primeira vez"
    NothingToPrint,
    NoExamToExport,
    UserSearchEmpty, // "Favor digitar um Nome"
    UserNotFound,    // "Nome não localizado"
};

// The text the user reads; empty where the user is told nothing.
QString usersMessage(UsersFailure reason, const QString& detail = {});

template <typename Failed>
QString usersMessage(const Failed& failed)
{
    return usersMessage(failed.reason(), failed.detail());
}

} // namespace quorvex
