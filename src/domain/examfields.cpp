#include "domain/examfields.h"

#include <array>
#include <cstddef>
#include <iterator>

namespace quorvex::domain {

namespace {

using Id = ExamFieldId;
using Kind = FieldKind;
using enum ExamTable;
using enum RowSource;

constexpr int kHeaderFields = 29;
constexpr int kSections = 3;

// Kinds kept in a one-line text column.
constexpr bool inTextColumn(Kind kind)
{
    return kind == Kind::Text || kind == Kind::Number || kind == Kind::Cpf || kind == Kind::Sex ||
           kind == Kind::AgeUnit;
}

// Builds one entry of the table, one property at a time.
class Field
{
public:
    constexpr Field(Id id, const char* name, Kind kind, int capacity)
    {
        m_f.id = id;
        m_f.name = name;
        m_f.kind = kind;
        m_f.capacity = capacity;
        m_f.table = None;
        m_f.trimmedInFile = true;
        m_f.rowSource = Exam;
    }
    constexpr operator ExamField() const { return m_f; }

    // Kept in `table`; a text column is as wide as the field unless `width` says otherwise.
    constexpr Field stored(ExamTable table, const char* column = nullptr, int width = 0) const
    {
        Field f = *this;
        f.m_f.table = table;
        f.m_f.column = column ? column : m_f.name;
        f.m_f.columnWidth = !inTextColumn(m_f.kind) ? 0 : width ? width : m_f.capacity;
        return f;
    }
    constexpr Field file(int position) const
    {
        Field f = *this;
        f.m_f.filePosition = position;
        return f;
    }
    constexpr Field section(int position, const char* marker) const
    {
        Field f = file(position);
        f.m_f.fileSection = marker;
        return f;
    }
    // Written to the exam file as it stands.
    constexpr Field untrimmedInFile() const
    {
        Field f = *this;
        f.m_f.trimmedInFile = false;
        return f;
    }
    constexpr Field from(RowSource source) const
    {
        Field f = *this;
        f.m_f.rowSource = source;
        return f;
    }
    constexpr Field report() const
    {
        Field f = *this;
        f.m_f.report = true;
        return f;
    }
    constexpr Field trimmedFromRow() const
    {
        Field f = *this;
        f.m_f.trimmedFromRow = true;
        return f;
    }
    constexpr Field collectionStamp() const
    {
        Field f = *this;
        f.m_f.collectionStamp = true;
        return f;
    }
    constexpr Field identifies() const
    {
        Field f = *this;
        f.m_f.identifies = true;
        return f;
    }
    constexpr Field measure() const
    {
        Field f = *this;
        f.m_f.measure = true;
        return f;
    }
    constexpr Field registered() const
    {
        Field f = *this;
        f.m_f.registered = true;
        return f;
    }

private:
    ExamField m_f{};
};

// A measure typed by the operator, kept in the exam row.
constexpr Field typedMeasure(Id id, const char* name, int position)
{
    return Field(id, name, Kind::Number, 5)
        .stored(Exams)
        .file(position)
        .from(Typed)
        .trimmedFromRow()
        .measure();
}

constexpr ExamField kFields[] = {
    // The exam row, in the order saving sets its columns and restoring reads them.
    Field(Id::Exame, "Exame", Kind::Text, 20).stored(Exams).file(1).from(Typed).identifies(),
    Field(Id::Idade, "Idade", Kind::Number, 4).stored(Exams).file(6).from(Typed),
    typedMeasure(Id::Peso, "Peso", 11),
    typedMeasure(Id::Altura, "Altura", 12),
    typedMeasure(Id::Sistolica, "Sistolica", 15),
    typedMeasure(Id::Diastolica, "Diastolica", 16),
    typedMeasure(Id::Trig, "Trig", 17),
    typedMeasure(Id::Glic, "Glic", 18),
    typedMeasure(Id::CLDL, "CLDL", 10),
    typedMeasure(Id::CHDL, "CHDL", 9),
    typedMeasure(Id::CT, "CT", 8),
    Field(Id::Dados, "Dados", Kind::Memo, 1000)
        .stored(Exams)
        .section(31, "CLINICO")
        .from(TypedTrimmed)
        .trimmedFromRow(),
    Field(Id::Medicamentos, "Medicamentos", Kind::Memo, 250)
        .stored(Exams)
        .section(30, "MEDICAMENTOS")
        .from(TypedTrimmed)
        .trimmedFromRow(),
    Field(Id::DataColeta, "DataColeta", Kind::Date, 10)
        .stored(Exams)
        .file(23)
        .untrimmedInFile()
        .from(Exam)
        .collectionStamp(),
    Field(Id::HoraColeta, "HoraColeta", Kind::Time, 19)
        .stored(Exams)
        .file(24)
        .untrimmedInFile()
        .from(Exam)
        .collectionStamp(),
    Field(Id::NomeColeta, "NomeColeta", Kind::Text, 50).stored(Exams).file(27).from(Exam).trimmedFromRow(),
    Field(Id::Ganho, "Ganho", Kind::Byte, 0).stored(Exams).file(28).from(Exam),
    Field(Id::Filtro, "Filtro", Kind::Byte, 0).stored(Exams).file(29).from(Exam),
    // The report.
    Field(Id::Laudo, "Laudo", Kind::Memo, 500)
        .stored(Exams)
        .section(32, "LAUDO")
        .from(TypedTrimmed)
        .report()
        .trimmedFromRow(),
    Field(Id::MedSol, "MedSol", Kind::Text, 50).stored(Exams).file(19).from(Typed).report().trimmedFromRow(),
    Field(Id::CRMSol, "CRMSol", Kind::Text, 10).stored(Exams).file(20).from(Typed).report().trimmedFromRow(),
    Field(Id::MedLaudo, "MedLaudo", Kind::Text, 50)
        .stored(Exams)
        .file(21)
        .from(Typed)
        .report()
        .trimmedFromRow(),
    Field(Id::CRMLaudo, "CRMLaudo", Kind::Text, 10)
        .stored(Exams)
        .file(22)
        .from(Typed)
        .report()
        .trimmedFromRow(),
    Field(Id::DataLaudo, "DataLaudo", Kind::Date, 10)
        .stored(Exams)
        .file(25)
        .untrimmedInFile()
        .from(Now)
        .report(),
    Field(Id::HoraLaudo, "HoraLaudo", Kind::Time, 19)
        .stored(Exams)
        .file(26)
        .untrimmedInFile()
        .from(Now)
        .report(),
    // The patient's row, in the order it is written and read.
    Field(Id::Nome, "Nome", Kind::Text, 50)
        .stored(Patients)
        .file(2)
        .registered()
        .trimmedFromRow()
        .identifies(),
    Field(Id::Endereco, "Endereco", Kind::Text, 50).stored(Patients, "Endereço").file(3).registered(),
    Field(Id::CPF, "CPF", Kind::Cpf, 14).stored(Patients, nullptr, 15).file(4).registered().identifies(),
    Field(Id::Nascimento, "Nascimento", Kind::Date, 10).stored(Patients).file(5).registered().identifies(),
    Field(Id::Sexo, "Sexo", Kind::Sex, 5).stored(Patients, nullptr, 10).file(14).registered(),
    // Carried in the exam file only.
    Field(Id::UnidadeIdade, "UnidadeIdade", Kind::AgeUnit, 9).file(7),
    Field(Id::IMC, "IMC", Kind::Number, 5).file(13).measure(),
};
static_assert(std::size(kFields) == kExamFieldCount);

constexpr bool inIdOrder()
{
    for (int i = 0; i < kExamFieldCount; ++i) {
        if (kFields[i].id != Id(i))
            return false;
    }
    return true;
}
static_assert(inIdOrder(), "the table lists the fields in the order of ExamFieldId");

constexpr int countStoredIn(ExamTable table)
{
    int n = 0;
    for (const ExamField& f : kFields)
        n += f.table == table ? 1 : 0;
    return n;
}

template <ExamTable Table>
constexpr auto storedInTable()
{
    std::array<const ExamField*, countStoredIn(Table)> out{};
    std::size_t n = 0;
    for (const ExamField& f : kFields) {
        if (f.table == Table)
            out[n++] = &f;
    }
    return out;
}
constexpr auto kExamRow = storedInTable<Exams>();
constexpr auto kPatientRow = storedInTable<Patients>();
constexpr auto kFileOnly = storedInTable<None>();

// The fields at file positions first..first+N-1, each present once.
template <int First, int N>
constexpr auto filePlaces()
{
    std::array<const ExamField*, N> out{};
    for (const ExamField& f : kFields) {
        if (f.filePosition >= First && f.filePosition < First + N)
            out[std::size_t(f.filePosition - First)] = &f;
    }
    return out;
}
constexpr auto kFileFields = filePlaces<1, kHeaderFields>();
constexpr auto kFileSections = filePlaces<kHeaderFields + 1, kSections>();

template <std::size_t N>
constexpr bool eachPlaceOnce(const std::array<const ExamField*, N>& places, int first)
{
    int placed = 0;
    for (const ExamField& f : kFields)
        placed += f.filePosition >= first && f.filePosition < first + int(N) ? 1 : 0;
    for (const ExamField* f : places) {
        if (!f)
            return false;
    }
    return placed == int(N);
}
static_assert(eachPlaceOnce(kFileFields, 1), "every header field of the exam file has one place");
static_assert(eachPlaceOnce(kFileSections, kHeaderFields + 1), "every section text has one place");

} // namespace

std::span<const ExamField> ExamField::all()
{
    return kFields;
}

const ExamField& ExamField::of(ExamFieldId id)
{
    return kFields[std::size_t(id)];
}

std::span<const ExamField* const> ExamField::storedIn(ExamTable table)
{
    switch (table) {
    case Exams:
        return kExamRow;
    case Patients:
        return kPatientRow;
    case None:
        break;
    }
    return kFileOnly;
}

std::span<const ExamField* const> ExamField::fileFields()
{
    return kFileFields;
}

std::span<const ExamField* const> ExamField::fileSections()
{
    return kFileSections;
}

} // namespace quorvex::domain
