#pragma once

#include <span>

namespace quorvex::domain {

// The fields of an exam that are stored, carried in the exam file or typed for it. Every place
// that moves them (the database, the exam file, the windows, the command line, the exports) reads
// the one table of them, ExamField::all().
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
inline constexpr int kExamFieldCount = 32;

// What a field holds.
enum class FieldKind
{
    Text,    // one line
    Memo,    // several lines
    Number,  // a whole number typed by the operator (age, measures)
    Date,    // "dd/MM/yyyy"
    Time,    // "HH:mm:ss"
    Cpf,     // the taxpayer number, masked
    Sex,     // "Masc." or "Fem."
    AgeUnit, // "Ano(s)", "Mês(es)" or "Dia(s)"
    Byte,    // a number the program sets (gain, filter index)
};

// The table of the database that keeps a field.
enum class ExamTable
{
    None,     // the exam file only
    Exams,    // "Paciente", one row per exam
    Patients, // "Cadastro"
};

// Where saving an exam takes the value of a column of the exam row from.
enum class RowSource
{
    Typed,        // as the operator typed it
    TypedTrimmed, // as typed, trimmed
    Exam,         // the exam; a date or time only when it starts with a digit, else the column keeps
                  // its value
    Now,          // today's date or the current time
};

// One field: its name, the database column and the place in the exam file, and how each operation
// treats it.
struct ExamField
{
    ExamFieldId id;
    // The exam's field; also its key in the exam's JSON.
    const char* name;
    FieldKind kind;
    // Characters the open exam keeps (a longer text is cut); 0 for a byte.
    int capacity;

    ExamTable table;
    // The column in `table`, and its width in characters for a one-line text column.
    const char* column;
    int columnWidth;

    // 1..29: the place among the exam file's header fields; 30..32: the place of a section text,
    // after the value cells, whose marker is `fileSection` ("LAUDO").
    int filePosition;
    const char* fileSection;
    // Written to the exam file trimmed; the dates and times of the exam are written as they stand.
    bool trimmedInFile;

    // Exam row: where saving takes the value from.
    RowSource rowSource;
    // Part of the report: stored only with a report of 11 characters or more, empty otherwise,
    // and the only part saving a report writes.
    bool report;
    // Trimmed as it is read back from the database.
    bool trimmedFromRow;
    // Reading it (from the database or an exam file) also sets the collection stamp.
    bool collectionStamp;
    // Tells whose exam it is, or which: a longer text in an exam file is refused rather than cut,
    // since two patients or exams that differ only past the capacity would become one.
    bool identifies;
    // A measure (weight, height, body-mass index, pressure, laboratory value): a stored "0" is one
    // not given, and is read as empty.
    bool measure;
    // Typed in the patient registration as well as for the exam (a patient's field).
    bool registered;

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

} // namespace quorvex::domain
