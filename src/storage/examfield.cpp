/*
 * Builds, at compile time, the one table of exam fields that ExamField's static accessors hand
 * out. Each entry starts from blank, reached through text or byte, which bind the ExamData member
 * through accessor functions or a member pointer. Chained Field calls then shape the entry, each
 * copying it and setting one property. Static checks require kExamFieldCount entries in
 * ExamFieldId order, and require every file position from 1 to 32 to be taken exactly once.
 * Per-table and per-position arrays of pointers into the table are built from it once, so the
 * returned spans point into static storage for the program's whole life.
 */
#include "storage/examfield.h"

#include <type_traits>
#include <utility>

namespace quorvex {

namespace {

using Id = ExamFieldId;
using Kind = ColumnKind;
using Texts = ExamWindowTexts;
using enum ExamTable;
using enum RowSource;

// File positions 1..29 are header fields and 30..32 section texts; the checks further down tie
// these counts to the table.
constexpr int kHeaderFields = 29;
constexpr int kSections = 3;

// Builds one entry of the table, one property at a time.
class Field
{
public:
    constexpr explicit Field(const ExamField& f) : m_f(f) {}
    // Lets a finished chain stand directly as an element of kFields.
    constexpr operator ExamField() const { return m_f; }

    // Kept in `table`; a Text column is as wide as the field unless `width` says otherwise.
    constexpr Field stored(ExamTable table, const char* column = nullptr, int width = 0) const
    {
        Field f = *this;
        f.m_f.table = table;
        // Without a column name the column takes the field's own name; of the shown fields, only
        // Endereco is stored under another name ("Endereço").
        f.m_f.column = column ? column : m_f.name;
        // Memo, Date, Time and Integer columns get width 0. A Text column takes `width` when it is
        // nonzero, else the capacity: CPF has capacity 14, but stored(Patients, nullptr, 15) gives
        // it 15, while Nome keeps 50.
        f.m_f.columnWidth = m_f.kind != Kind::Text ? 0 : width ? width : m_f.capacity;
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
        // A section is a file place plus its marker, so a section field sets both filePosition and
        // fileSection.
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
    // Pointers to members let the same entry read or write the control's text in any
    // ExamWindowTexts instance.
    constexpr Field control(const char* name, QString Texts::*text) const
    {
        Field f = *this;
        f.m_f.control = name;
        f.m_f.controlText = text;
        return f;
    }
    constexpr Field registration(const char* name, QString Texts::*text) const
    {
        Field f = *this;
        f.m_f.registrationControl = name;
        f.m_f.registrationText = text;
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

private:
    ExamField m_f;
};

// ExamField f{} zeroes every other member: null names and accessors, zero capacity, width and file
// position, and false flags. File position 0 falls outside both ranges the file views take, so
// such a field is in no file view. The defaults set here are no table, trimmed in the file, and
// the open exam as row source.
constexpr ExamField blank(Id id, const char* name, Kind kind)
{
    ExamField f{};
    f.id = id;
    f.name = name;
    f.kind = kind;
    f.table = None;
    f.trimmedInFile = true;
    f.rowSource = Exam;
    return f;
}

// A text field of the open exam; its capacity is its type's.
template <auto Member>
constexpr Field text(Id id, const char* name, Kind kind = Kind::Text)
{
    ExamField f = blank(id, name, kind);
    // The capacity comes from the member's BoundedText type: Exame is BoundedText<20>, so its
    // capacity is 20.
    f.capacity = std::remove_cvref_t<decltype(std::declval<ExamData&>().*Member)>::kCapacity;
    // Capture-free lambdas convert to the plain function pointers ExamField holds; since Member is
    // a template argument, each field's instantiation gets its own pair.
    f.text = [](const ExamData& e) -> const QString& { return (e.*Member).text(); };
    f.setText = [](ExamData& e, const QString& t) { e.*Member = t; };
    return Field(f);
}

// A byte field keeps capacity 0 and no text accessors; its value is reached only through the
// member pointer.
constexpr Field byte(Id id, const char* name, std::uint8_t ExamData::*member)
{
    ExamField f = blank(id, name, Kind::Integer);
    f.byte = member;
    return Field(f);
}

// Entries must follow ExamFieldId order, which a check below enforces. Within each table, this
// order is also the order the per-table views list the fields in.
constexpr ExamField kFields[] = {
    // The exam row, in the order saveExamRecord sets its columns and restoreExamRecord reads them.
    text<&ExamData::Exame>(Id::Exame, "Exame")
        .stored(Exams)
        .file(1)
        .control("Edit02", &Texts::Edit02)
        .from(Control)
        .identifies(),
    text<&ExamData::Idade>(Id::Idade, "Idade")
        .stored(Exams)
        .file(6)
        .control("Edit03", &Texts::Edit03)
        .from(Control),
    text<&ExamData::Peso>(Id::Peso, "Peso")
        .stored(Exams)
        .file(11)
        .control("Edit06", &Texts::Edit06)
        .from(Control)
        .trimmedFromRow()
        .measure(),
    text<&ExamData::Altura>(Id::Altura, "Altura")
        .stored(Exams)
        .file(12)
        .control("Edit07", &Texts::Edit07)
        .from(Control)
        .trimmedFromRow()
        .measure(),
    text<&ExamData::Sistolica>(Id::Sistolica, "Sistolica")
        .stored(Exams)
        .file(15)
        .control("Edit09", &Texts::Edit09)
        .from(Control)
        .trimmedFromRow()
        .measure(),
    text<&ExamData::Diastolica>(Id::Diastolica, "Diastolica")
        .stored(Exams)
        .file(16)
        .control("Edit10", &Texts::Edit10)
        .from(Control)
        .trimmedFromRow()
        .measure(),
    text<&ExamData::Trig>(Id::Trig, "Trig")
        .stored(Exams)
        .file(17)
        .control("Edit12", &Texts::Edit12)
        .from(Control)
        .trimmedFromRow()
        .measure(),
    text<&ExamData::Glic>(Id::Glic, "Glic")
        .stored(Exams)
        .file(18)
        .control("Edit18", &Texts::Edit18)
        .from(Control)
        .trimmedFromRow()
        .measure(),
    text<&ExamData::CLDL>(Id::CLDL, "CLDL")
        .stored(Exams)
        .file(10)
        .control("Edit05", &Texts::Edit05)
        .from(Control)
        .trimmedFromRow()
        .measure(),
    text<&ExamData::CHDL>(Id::CHDL, "CHDL")
        .stored(Exams)
        .file(9)
        .control("Edit11", &Texts::Edit11)
        .from(Control)
        .trimmedFromRow()
        .measure(),
    text<&ExamData::CT>(Id::CT, "CT")
        .stored(Exams)
        .file(8)
        .control("Edit04", &Texts::Edit04)
        .from(Control)
        .trimmedFromRow()
        .measure(),
    text<&ExamData::Dados>(Id::Dados, "Dados", Kind::Memo)
        .stored(Exams)
        .section(31, "CLINICO")
        .control("Memo1", &Texts::Memo1)
        .from(ControlTrimmed)
        .trimmedFromRow(),
    text<&ExamData::Medicamentos>(Id::Medicamentos, "Medicamentos", Kind::Memo)
        .stored(Exams)
        .section(30, "MEDICAMENTOS")
        .control("Edit17", &Texts::Edit17)
        .from(ControlTrimmed)
        .trimmedFromRow(),
    text<&ExamData::DataColeta>(Id::DataColeta, "DataColeta", Kind::Date)
        .stored(Exams)
        .file(23)
        .untrimmedInFile()
        .from(Exam)
        .collectionStamp(),
    text<&ExamData::HoraColeta>(Id::HoraColeta, "HoraColeta", Kind::Time)
        .stored(Exams)
        .file(24)
        .untrimmedInFile()
        .from(Exam)
        .collectionStamp(),
    text<&ExamData::NomeColeta>(Id::NomeColeta, "NomeColeta")
        .stored(Exams)
        .file(27)
        .from(Exam)
        .trimmedFromRow(),
    byte(Id::Ganho, "Ganho", &ExamData::Ganho).stored(Exams).file(28).from(Exam),
    byte(Id::Filtro, "Filtro", &ExamData::Filtro).stored(Exams).file(29).from(Exam),
    // The report.
    text<&ExamData::Laudo>(Id::Laudo, "Laudo", Kind::Memo)
        .stored(Exams)
        .section(32, "LAUDO")
        .control("Memo2", &Texts::Memo2)
        .from(ControlTrimmed)
        .report()
        .trimmedFromRow(),
    text<&ExamData::MedSol>(Id::MedSol, "MedSol")
        .stored(Exams)
        .file(19)
        .control("txtMedico", &Texts::txtMedico)
        .from(Control)
        .report()
        .trimmedFromRow(),
    text<&ExamData::CRMSol>(Id::CRMSol, "CRMSol")
        .stored(Exams)
        .file(20)
        .control("txtCRMSolicit", &Texts::txtCRMSolicit)
        .from(Control)
        .report()
        .trimmedFromRow(),
    text<&ExamData::MedLaudo>(Id::MedLaudo, "MedLaudo")
        .stored(Exams)
        .file(21)
        .control("txtMedLaudo", &Texts::txtMedLaudo)
        .from(Control)
        .report()
        .trimmedFromRow(),
    text<&ExamData::CRMLaudo>(Id::CRMLaudo, "CRMLaudo")
        .stored(Exams)
        .file(22)
        .control("txtCRM", &Texts::txtCRM)
        .from(Control)
        .report()
        .trimmedFromRow(),
    text<&ExamData::DataLaudo>(Id::DataLaudo, "DataLaudo", Kind::Date)
        .stored(Exams)
        .file(25)
        .untrimmedInFile()
        .from(Now)
        .report(),
    text<&ExamData::HoraLaudo>(Id::HoraLaudo, "HoraLaudo", Kind::Time)
        .stored(Exams)
        .file(26)
        .untrimmedInFile()
        .from(Now)
        .report(),
    // The patient's row, in the order it is written and read.
    text<&ExamData::Nome>(Id::Nome, "Nome")
        .stored(Patients)
        .file(2)
        .control("Edit01", &Texts::Edit01)
        .registration("txtNome", &Texts::txtNome)
        .trimmedFromRow()
        .identifies(),
    text<&ExamData::Endereco>(Id::Endereco, "Endereco")
        .stored(Patients, "Endereço")
        .file(3)
        .control("sEdit1", &Texts::sEdit1)
        .registration("txtEndereco", &Texts::txtEndereco),
    text<&ExamData::CPF>(Id::CPF, "CPF")
        .stored(Patients, nullptr, 15)
        .file(4)
        .control("sEdit2", &Texts::sEdit2)
        .registration("txtCPF", &Texts::txtCPF)
        .identifies(),
    text<&ExamData::Nascimento>(Id::Nascimento, "Nascimento", Kind::Date)
        .stored(Patients)
        .file(5)
        .control("dtEdit", &Texts::dtEdit)
        .registration("txtNascimento", &Texts::txtNascimento)
        .identifies(),
    text<&ExamData::Sexo>(Id::Sexo, "Sexo")
        .stored(Patients, nullptr, 10)
        .file(14)
        .control("Edit08", &Texts::Edit08)
        .registration("cboSexo", &Texts::cboSexo),
    // Carried in the exam file only.
    text<&ExamData::UnidadeIdade>(Id::UnidadeIdade, "UnidadeIdade")
        .file(7)
        .control("sComboBox1", &Texts::sComboBox1),
    text<&ExamData::IMC>(Id::IMC, "IMC").file(13).control("Edit19", &Texts::Edit19).measure(),
};
// The table and the enumeration must agree in size, so a field added to one but not the other
// fails to compile.
static_assert(std::size(kFields) == kExamFieldCount);

// of() indexes kFields by the id's value. An entry out of place would hand back the wrong field,
// so this check turns a reorder into a compile error.
constexpr bool inIdOrder()
{
    for (int i = 0; i < kExamFieldCount; ++i) {
        if (kFields[i].id != Id(i))
            return false;
    }
    return true;
}
static_assert(inIdOrder(), "the table lists the fields in the order of ExamFieldId");

// Sizes storedInTable's array at compile time. Exams counts 25 fields, Patients 5, and None 2
// (UnidadeIdade and IMC).
constexpr int countStoredIn(ExamTable table)
{
    int n = 0;
    for (const ExamField& f : kFields)
        n += f.table == table ? 1 : 0;
    return n;
}

// Walks kFields in order and keeps pointers to the entries of one table, so the views keep the
// table's own order.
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
    // Direct indexing by the enum's value is right only because inIdOrder holds.
    return kFields[std::size_t(id)];
}

std::span<const ExamField* const> ExamField::storedIn(ExamTable table)
{
    // ExamTable::None, and any value outside the listed enumerators, gets the fields kept only in
    // the exam file.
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
    // Null slots cannot occur here, because the static checks reject a table that leaves any
    // header place empty.
    return kFileFields;
}

std::span<const ExamField* const> ExamField::fileSections()
{
    return kFileSections;
}

} // namespace quorvex
