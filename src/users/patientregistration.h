#pragma once

#include "domain/id.h"
#include "users/profilelevel.h"
#include "users/usersfailure.h"

#include <QString>

#include <array>
#include <optional>

namespace quorvex {

class DataModule;
class ExamStore;
class MessageSink;
struct ExamData;
struct ExamWindowTexts;
enum class ExamFieldId;

// The mode the registry opens the patient registration window in: a new patient, or a change to
// the current one.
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

// The patient registration rules, on the registration window's texts (name, address, CPF, date of
// birth and sex, as typed): the checks in their fixed order with the
// four switchable mandatory fields, the CPF's check digit, homonyms and a repeated CPF, then the
// patient row written through the exam store.
class PatientRegistration
{
public:
    // Which optional fields are mandatory: address, CPF check digit, date of birth, sex (the
    // registration window's four "mandatory" boxes, kept in the settings).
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

    // The window's setup each time it becomes active: only Masters may rename a patient who
    // already has exams.
    static PatientFormSetup prepare(PatientMode mode, ProfileLevel level, bool patientHasExams);

    // The window's "Salvar". Done: the window closes (also after a database error, which the
    // message sink was told). A refusal leaves it open with the focus on focusFor(); the patient's
    // texts are in the open exam and the patient menu's caption is set either way.
    // `selectedPatient` is the patient the registry has selected (a new patient's CPF is compared
    // with his when the name is new).
    Result<UsersFailure> savePatient(PatientMode mode, std::optional<domain::PatientId> selectedPatient = {});

private:
    // The text typed in the registration window for a patient's field.
    const QString& typed(ExamFieldId field) const;
    Result<UsersFailure> check() const;
    // Insertion: the homonym and repeated-CPF rules before the new row. The CPF is compared with the
    // namesake found or, when none, with the selected patient.
    Result<UsersFailure> checkNewPatient(std::optional<domain::PatientId> selectedPatient);
    // The CPF stored for the patient, as the windows show it; empty when it cannot be read (the
    // user is told).
    QString storedCpf(domain::PatientId patient);

    DataModule* m_data;
    ExamStore* m_store;
    ExamData& m_exam;
    ExamWindowTexts& m_texts;
    MessageSink& m_messages;
    std::array<bool, 4> m_mandatory{true, true, true, true};
};

} // namespace quorvex
