#pragma once

#include <QString>

namespace quorvex {

// The window texts that storing, restoring and filing exams read and write, held as plain texts
// under the names of the controls that show them. The windows copy them to and from their
// controls; the operations never touch a window.
struct ExamWindowTexts
{
    // Patient window (TForm2).
    QString Edit01;        // patient name
    QString Edit02;        // exam number
    QString Edit03;        // age
    QString Edit04;        // total cholesterol
    QString Edit05;        // LDL cholesterol
    QString Edit06;        // weight
    QString Edit07;        // height
    QString Edit08;        // sex
    QString Edit09;        // systolic pressure
    QString Edit10;        // diastolic pressure
    QString Edit11;        // HDL cholesterol
    QString Edit12;        // triglycerides
    QString Edit17;        // medication
    QString Edit18;        // glycaemia
    QString Edit19;        // body-mass index
    QString sEdit1;        // address
    QString sEdit2;        // CPF
    QString sComboBox1;    // unit of the age
    QString dtEdit;        // date of birth, short date text
    QString Memo1;         // clinical data
    QString Memo2;         // report text
    QString txtMedico;     // requesting physician
    QString txtCRMSolicit; // requesting physician's CRM
    QString txtMedLaudo;   // reporting physician
    QString txtCRM;        // reporting physician's CRM
    // Set when a restored exam needs every phrase of the report checklist unchecked.
    bool uncheckReportPhrases = false;

    // Patient registration window (TFrmCadastroPaciente).
    QString txtNome;
    QString txtEndereco;
    QString txtCPF;
    QString txtNascimento; // "  /  /    " while empty
    QString cboSexo;

    // Main window: the patient menu item's caption.
    QString patientMenuCaption;
    // Patient registry: the logged-in user's name (txtMedico of TFrmPaciente).
    QString registryUserName;
};

} // namespace quorvex
