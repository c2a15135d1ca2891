#pragma once

#include "capture/leadset.h"
#include "domain/examfields.h"
#include "measurement/measurementset.h"
#include "storage/examdata.h"
#include "storage/examwindowtexts.h"
#include "storage/tableschema.h"

#include <QString>

#include <array>
#include <cstdint>
#include <span>

namespace quorvex {

// The fields of the open exam that are stored, carried in the exam file or shown in the patient
// window. Every place that moves them (the database schema, the exam file, the exam store, the
// window texts, the command line) reads the one table of them, ExamField::all().
enum class ExamFieldId
{
    Exame,
    Idade,
    Peso,
    Altura,
    Sistolica,
    Diastolica,
    Trig,
    Glic,
    CLDL,
    CHDL,
    CT,
    Dados,
    Medicamentos,
    DataColeta,
    HoraColeta,
    NomeColeta,
    Ganho,
    Filtro,
    Laudo,
    MedSol,
    CRMSol,
    MedLaudo,
    CRMLaudo,
    DataLaudo,
    HoraLaudo,
    Nome,
    Endereco,
    CPF,
    Nascimento,
    Sexo,
    UnidadeIdade,
    IMC
};

// The domain's name of a field: both tables list the fields in the same order, under the same
// names.
inline domain::ExamFieldId domainId(ExamFieldId id)
{
    return domain::ExamFieldId(int(id));
}

inline constexpr int kExamFieldCount = 32;

// The table of the database that keeps a field.
enum class ExamTable
{
    None,     // the exam file only
    Exams,    // "Paciente", one row per exam
    Patients, // "Cadastro"
};

// Where saveExamRecord takes the value of a column of the exam row from.
enum class RowSource
{
    Control,        // the patient window's control, as typed
    ControlTrimmed, // the control, trimmed
    Exam,           // the open exam; a date or time only when it starts with a digit, else the
                    // column keeps its value
    Now,            // today's date or the current time
};

// One field: its name in the open exam, the database, the exam file and the patient window, and
// how each operation treats it.
struct ExamField
{
    ExamFieldId id;
    // The open exam's field; also its key in the exam's JSON.
    const char* name;
    // Text, Memo, Date, Time, or Integer for a byte.
    ColumnKind kind;
    // Characters the open exam keeps (a longer text is cut); 0 for a byte.
    int capacity;
    // A text field's value, and its copy-in (cut to the capacity); null for a byte.
    const QString& (*text)(const ExamData&);
    void (*setText)(ExamData&, const QString&);
    // A byte's field; null for a text.
    std::uint8_t ExamData::*byte;

    ExamTable table;
    // The column in `table`, and its width in characters for a Text column.
    const char* column;
    int columnWidth;

    // 1..29: the place among the exam file's header fields; 30..32: the place of a section text,
    // after the value cells, whose marker is `fileSection` ("LAUDO").
    int filePosition;
    const char* fileSection;
    // Written to the exam file trimmed; the dates and times of the exam are written as they stand.
    bool trimmedInFile;

    // The patient window's control (its object name), and its text among the window texts.
    const char* control;
    QString ExamWindowTexts::*controlText;
    // The patient registration window's control, for a patient's field.
    const char* registrationControl;
    QString ExamWindowTexts::*registrationText;

    // Exam row: where saveExamRecord takes the value from.
    RowSource rowSource;
    // Part of the report: stored only with a report of 11 characters or more, empty otherwise,
    // and the only part saveReport writes.
    bool report;
    // Trimmed as it is read back from the database.
    bool trimmedFromRow;
    // Reading it (from the database or an exam file) also sets the collection stamp.
    bool collectionStamp;
    // Tells whose exam it is, or which: a longer text in an exam file is refused rather than cut,
    // since two patients or exams that differ only past the capacity would become one.
    bool identifies;
    // A measure (weight, height, body-mass index, pressure, laboratory value): a stored "0" is one
    // not given, and is read as empty (measureText).
    bool measure;

    // The column's name.
    QString columnName() const { return QString::fromUtf8(column); }

    // Every field, the exam row's first in the order the row is written and read.
    static std::span<const ExamField> all();
    static const ExamField& of(ExamFieldId id);
    // The fields of one table, in the order they are written and read.
    static std::span<const ExamField* const> storedIn(ExamTable table);
    // The 29 header fields of the exam file, in file order.
    static std::span<const ExamField* const> fileFields();
    // The section texts of the exam file, in file order.
    static std::span<const ExamField* const> fileSections();
};

// The measured values stored in the exam row, 12 characters each: the interval, rate and axis
// results in their own order, and the ST level of every lead. In lead order "STaVF" holds the
// aVL level and "STaVL" the aVF level, as rows already stored keep them.
inline constexpr int kMeasuredValueWidth = ExamData::Cell::kCapacity;
inline constexpr PerInterval<const char*> kIntervalColumns{
    {"P", "PRi", "QRS", "QT", "QTc", "RR", "FC", "SAP", "SAQRS", "SAT"}};
inline constexpr PerLead<const char*> kStColumns{
    {"STD1", "STD2", "STD3", "STaVR", "STaVF", "STaVL", "STV1", "STV2", "STV3", "STV4", "STV5", "STV6"}};

// The point-table slots stored in the exam row (under PointTable::slotName), in column order.
inline constexpr std::array<int, 19> kStoredPointSlots = {0,  1,  2,  3,  4,  5, 6,  7,  8, 20,
                                                          21, 22, 23, 24, 25, 9, 10, 11, 12};

} // namespace quorvex
