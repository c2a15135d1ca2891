#pragma once

#include "storage/boundedtext.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <array>
#include <cstdint>

namespace quorvex {

// Dates and times travel as text in the forms the clinic reads, whatever the machine's locale,
// so that exam files and stored exams move between any two installations.
inline constexpr const char* kShortDateFormat = "dd/MM/yyyy";
inline constexpr const char* kLongTimeFormat = "HH:mm:ss";
QString shortDateText(const QDate& date);
QString longTimeText(const QTime& time);
// An invalid date for a text that is not a short date.
QDate dateFromShortText(const QString& text);

// The record of the exam that is open: identification, clinical values, physicians, dates,
// texts, measured values as shown, the recording's data and what may be done with the exam.
// Field names are the column names of the exam and patient tables.
struct ExamData
{
    static constexpr int kTableRows = 6;
    static constexpr int kTableColumns = 12;
    using Cell = BoundedText<12>;
    using ValueTable = std::array<std::array<Cell, kTableColumns>, kTableRows>;

    BoundedText<20> Exame;       // exam number, "%d%05d" of year and exam counter
    BoundedText<50> Nome;        // patient name
    BoundedText<50> Endereco;    // address
    BoundedText<14> CPF;         // taxpayer number
    BoundedText<10> Nascimento;  // date of birth, short date text
    BoundedText<4> Idade;        // age
    BoundedText<9> UnidadeIdade; // "Ano(s)", "Mês(es)" or "Dia(s)"
    BoundedText<5> Peso;         // kg
    BoundedText<5> Altura;       // cm
    BoundedText<5> IMC;          // body-mass index
    BoundedText<5> Sexo;         // "Masc." or "Fem."
    BoundedText<5> Sistolica;    // mmHg
    BoundedText<5> Diastolica;   // mmHg
    BoundedText<5> CT;           // total cholesterol, mg/dL
    BoundedText<5> CHDL;         // HDL cholesterol
    BoundedText<5> CLDL;         // LDL cholesterol
    BoundedText<5> Trig;         // triglycerides
    BoundedText<5> Glic;         // glycaemia
    BoundedText<50> MedSol;      // requesting physician
    BoundedText<10> CRMSol;      // requesting physician's CRM
    BoundedText<50> MedLaudo;    // reporting physician
    BoundedText<10> CRMLaudo;    // reporting physician's CRM
    BoundedText<19> HoraColeta;  // time of the recording, long time text
    BoundedText<10> DataColeta;  // date of the recording, short date text
    BoundedText<19> HoraLaudo;   // time of the report
    BoundedText<10> DataLaudo;   // date of the report
    BoundedText<250> Medicamentos;
    BoundedText<500> Laudo;  // report text
    BoundedText<1000> Dados; // clinical data
    // Rows 1..5: amplitude rows and ST levels of the measured-values table; row 6: the ten
    // interval and axis texts, then the SÂT text twice more.
    ValueTable TabelaValores;
    BoundedText<50> NomeColeta;   // user who made the recording
    std::uint8_t Ganho = 0;       // gain index of the recording
    std::uint8_t Filtro = 0;      // filter index of the recording
    QString CarimboColeta;        // collection stamp; a save needs more than 3 characters in it
    std::int32_t idPaciente = -1; // the exam's patient; -1 when none was found

    bool SaveAborted = false;
    bool ViewOnly = false;
    bool ExamEditable = false;
    bool RecordingAllowed = false;
};

} // namespace quorvex
