#pragma once

#include "users/profilelevel.h"
#include "users/usersfailure.h"

#include <QString>

#include <array>

namespace quorvex {

class DataModule;
class ExamStore;
class MessageSink;
struct ExamData;
struct ExamWindowTexts;

// The mode the registry opens the patient registration window in (`ckbInclusao`,
// `ckbAlteracao`).
enum class PatientMode
{
    None,
    Inclusao,
    Alteracao
};

// The field a refusal puts the focus on.
enum class PatientField
{
    None,
    Nome,
    Endereco,
    Cpf,
    Nascimento,
    Sexo
};
PatientField focusFor(PatientMode mode, UsersFailure refusal);

// How the window is prepared for a mode.
struct PatientFormSetup
{
    QString saveCaption;
    bool nameEnabled = true;
    PatientField focus = PatientField::None;
};

// The patient registration rules, on the registration window's texts (txtNome, txtEndereco,
// txtCPF, txtNascimento, cboSexo of the window texts): the checks in their fixed order with the
// four switchable mandatory fields, the CPF's check digit, homonyms and a repeated CPF, then the
// patient row written through the exam store.
class PatientRegistration
{
public:
    // Which optional fields are mandatory: address, CPF check digit, date of birth, sex
    // (`chbObrigatorio1` .. `chbObrigatorio4`).
    enum Mandatory
    {
        Endereco,
        Cpf,
        Nascimento,
        Sexo
    };

    // `data` and `store` are null when the program has no database: a save then only tells so.
    PatientRegistration(DataModule* data, ExamStore* store, ExamData& exam, ExamWindowTexts& texts,
                        MessageSink& messages);

    std::array<bool, 4>& mandatory() { return m_mandatory; }
    const std::array<bool, 4>& mandatory() const { return m_mandatory; }

    // onRegistrationActivate: only Masters may rename a patient who already has exams.
    static PatientFormSetup prepare(PatientMode mode, ProfileLevel level, bool patientHasExams);

    // savePatient ("Salvar"). Done: the window closes (also after a database error, which the
    // message sink was told). A refusal leaves it open with the focus on focusFor(); the patient's
    // texts are in the open exam and the patient menu's caption is set either way.
    Result<UsersFailure> savePatient(PatientMode mode);

private:
    Result<UsersFailure> check() const;
    // Insertion: the homonym and repeated-CPF rules before the new row.
    Result<UsersFailure> checkNewPatient();

    DataModule* m_data;
    ExamStore* m_store;
    ExamData& m_exam;
    ExamWindowTexts& m_texts;
    MessageSink& m_messages;
    std::array<bool, 4> m_mandatory{true, true, true, true};
};

} // namespace quorvex
