#pragma once

#include "users/patientregistration.h"

#include <QDialog>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace quorvex {

struct ExamWindowTexts;

// The patient registration window `TFrmCadastroPaciente`: the patient's name, address, CPF, date
// of birth and sex, saved through PatientRegistration in the mode the registry chose.
class PatientRegistrationWindow : public QDialog
{
    Q_OBJECT

public:
    PatientRegistrationWindow(PatientRegistration& registration, ExamWindowTexts& texts,
                              MessageSink& messages, QWidget* cover = nullptr, QWidget* parent = nullptr);

    // Shows the window modally in `mode`, with its fields from the window texts; the four
    // mandatory-field switches are shown only when asked. `selectedPatient` is the patient the
    // registry has selected (a new patient's CPF is compared with his when the name is new). True
    // when the patient was saved.
    bool open(PatientMode mode, bool showSwitches, ProfileLevel level, bool patientHasExams,
              std::optional<domain::PatientId> selectedPatient = {});
    // The mode check boxes `ckbInclusao`, `ckbAlteracao`.
    PatientMode mode() const;

    // savePatient ("Salvar").
    void savePatient();

Q_SIGNALS:
    // A mandatory-field switch changed (the settings keep the four).
    void mandatoryChanged();

private:
    // The window becomes active: its setup for the mode.
    void activate(ProfileLevel level, bool patientHasExams);
    void fieldsFromTexts();
    void textsFromFields();
    QWidget* fieldWidget(PatientField field) const;

    PatientRegistration& m_registration;
    // The patient the registry had selected when the window opened.
    std::optional<domain::PatientId> m_selectedPatient;
    ExamWindowTexts& m_texts;
    MessageSink& m_messages;
    QWidget* m_cover;
    QLineEdit* m_txtNome;
    QLineEdit* m_txtEndereco;
    QLineEdit* m_txtCPF;
    QLineEdit* m_txtNascimento;
    QComboBox* m_cboSexo;
    QPushButton* m_cmdSalva;
    QCheckBox* m_ckbInclusao;
    QCheckBox* m_ckbAlteracao;
    std::array<QCheckBox*, 4> m_switches{};
};

} // namespace quorvex
