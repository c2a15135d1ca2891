#include "format/examtexts.h"

#include "format/parsers.h"
#include "format/texts.h"

#include <cstddef>
#include <tuple>

namespace quorvex::format {

namespace {

using domain::Exam;
using Id = domain::ExamFieldId;

// How a field's value is reached in the exam: its text, and reading a text into it.
struct Access
{
    QString (*get)(const Exam&);
    void (*set)(Exam&, const QString&);
};

// A value's text and its reading, by the value's type.
QString textOf(const QString& value)
{
    return value;
}
template <typename T>
QString textOf(const domain::FieldValue<T>& value)
{
    return text(value);
}
void readInto(QString& value, const QString& t)
{
    value = t;
}
void readInto(domain::FieldValue<int>& value, const QString& t)
{
    value = number(t);
}
void readInto(domain::FieldValue<QDate>& value, const QString& t)
{
    value = date(t);
}
void readInto(domain::FieldValue<QTime>& value, const QString& t)
{
    value = time(t);
}
void readInto(domain::FieldValue<domain::Cpf>& value, const QString& t)
{
    value = cpf(t);
}
void readInto(domain::FieldValue<domain::Sex>& value, const QString& t)
{
    value = sex(t);
}
void readInto(domain::FieldValue<domain::AgeUnit>& value, const QString& t)
{
    value = ageUnit(t);
}

// A member of the exam.
template <auto Member>
constexpr Access member()
{
    return {[](const Exam& e) { return textOf(e.*Member); },
            [](Exam& e, const QString& t) { readInto(e.*Member, t); }};
}
// A member of a part of the exam (the patient, the clinical values, the report).
template <auto Part, auto Member>
constexpr Access member()
{
    return {[](const Exam& e) { return textOf(e.*Part.*Member); },
            [](Exam& e, const QString& t) { readInto(e.*Part.*Member, t); }};
}

// A byte the program sets: its number; a text that is no byte leaves it.
template <std::uint8_t Exam::*Member>
constexpr Access byte()
{
    return {[](const Exam& e) { return QString::number(e.*Member); },
            [](Exam& e, const QString& t) {
                bool ok = false;
                const int v = t.trimmed().toInt(&ok);
                if (ok && v >= 0 && v <= 255)
                    e.*Member = std::uint8_t(v);
            }};
}

using domain::ClinicalValues;
using domain::Patient;
using domain::Report;

// In the order of ExamFieldId.
const Access kAccess[] = {
    member<&Exam::number>(),                                      // Exame
    member<&Exam::clinical, &ClinicalValues::age>(),              // Idade
    member<&Exam::clinical, &ClinicalValues::weightKg>(),         // Peso
    member<&Exam::clinical, &ClinicalValues::heightCm>(),         // Altura
    member<&Exam::clinical, &ClinicalValues::systolic>(),         // Sistolica
    member<&Exam::clinical, &ClinicalValues::diastolic>(),        // Diastolica
    member<&Exam::clinical, &ClinicalValues::triglycerides>(),    // Trig
    member<&Exam::clinical, &ClinicalValues::glycaemia>(),        // Glic
    member<&Exam::clinical, &ClinicalValues::ldl>(),              // CLDL
    member<&Exam::clinical, &ClinicalValues::hdl>(),              // CHDL
    member<&Exam::clinical, &ClinicalValues::totalCholesterol>(), // CT
    member<&Exam::clinical, &ClinicalValues::clinicalData>(),     // Dados
    member<&Exam::clinical, &ClinicalValues::medication>(),       // Medicamentos
    member<&Exam::collectionDate>(),                              // DataColeta
    member<&Exam::collectionTime>(),                              // HoraColeta
    member<&Exam::collector>(),                                   // NomeColeta
    byte<&Exam::gain>(),                                          // Ganho
    byte<&Exam::filter>(),                                        // Filtro
    member<&Exam::report, &Report::text>(),                       // Laudo
    member<&Exam::report, &Report::requestingPhysician>(),        // MedSol
    member<&Exam::report, &Report::requestingCrm>(),              // CRMSol
    member<&Exam::report, &Report::reportingPhysician>(),         // MedLaudo
    member<&Exam::report, &Report::reportingCrm>(),               // CRMLaudo
    member<&Exam::report, &Report::date>(),                       // DataLaudo
    member<&Exam::report, &Report::time>(),                       // HoraLaudo
    member<&Exam::patientData, &Patient::name>(),                 // Nome
    member<&Exam::patientData, &Patient::address>(),              // Endereco
    member<&Exam::patientData, &Patient::cpf>(),                  // CPF
    member<&Exam::patientData, &Patient::birthDate>(),            // Nascimento
    member<&Exam::patientData, &Patient::sex>(),                  // Sexo
    member<&Exam::clinical, &ClinicalValues::ageUnit>(),          // UnidadeIdade
    member<&Exam::clinical, &ClinicalValues::bodyMassIndex>(),    // IMC
};
static_assert(std::size(kAccess) == domain::kExamFieldCount);

} // namespace

QString fieldText(const Exam& exam, Id field, Edge edge)
{
    const QString t = kAccess[std::size_t(field)].get(exam);
    if (edge == Edge::Export)
        return t.trimmed();
    if (edge != Edge::ExamFile)
        return t;
    const domain::ExamField& f = domain::ExamField::of(field);
    if (f.kind == domain::FieldKind::Byte)
        return t;
    const QString kept = t.left(f.capacity);
    return f.fileSection ? fileSection(kept) : fileField(kept, f.trimmedInFile);
}

QString fieldText(const domain::Patient& patient, Id field, Edge edge)
{
    Exam exam;
    exam.patientData = patient;
    return fieldText(exam, field, edge);
}

void setFieldText(Exam& exam, Id field, const QString& text)
{
    kAccess[std::size_t(field)].set(exam, text);
}

static_assert(kValueTableColumns - domain::kIntervalCount ==
              std::tuple_size_v<decltype(domain::Measurements::satRepeatsAsArrived)>);

ValueTable valueTable(const domain::Measurements& m)
{
    ValueTable table;
    for (int row = 0; row < domain::kAmplitudeRows; ++row) {
        for (int lead = 0; lead < kLeadCount; ++lead)
            table[std::size_t(row)][std::size_t(lead)] = levelText(m.amplitudes[std::size_t(row)][lead]);
    }
    for (int lead = 0; lead < kLeadCount; ++lead)
        table[domain::kAmplitudeRows][std::size_t(lead)] = levelText(m.st[lead]);
    auto& results = table[kValueTableRows - 1];
    for (int i = 0; i < domain::kIntervalCount; ++i)
        results[std::size_t(i)] = resultText(domain::Interval(i), m.intervals[i]);
    for (std::size_t i = domain::kIntervalCount; i < kValueTableColumns; ++i)
        results[i] = m.satRepeatsAsArrived[i - domain::kIntervalCount].value_or(
            results[std::size_t(domain::Interval::SAT)]);
    return table;
}

domain::Measurements measurementsFrom(const ValueTable& table)
{
    domain::Measurements m;
    for (int row = 0; row < domain::kAmplitudeRows; ++row) {
        for (int lead = 0; lead < kLeadCount; ++lead)
            m.amplitudes[std::size_t(row)][lead] = level(table[std::size_t(row)][std::size_t(lead)]);
    }
    for (int lead = 0; lead < kLeadCount; ++lead)
        m.st[lead] = level(table[domain::kAmplitudeRows][std::size_t(lead)]);
    const auto& results = table[kValueTableRows - 1];
    for (int i = 0; i < domain::kIntervalCount; ++i)
        m.intervals[i] = result(domain::Interval(i), results[std::size_t(i)]);
    const QString& sat = results[std::size_t(domain::Interval::SAT)];
    for (std::size_t i = domain::kIntervalCount; i < kValueTableColumns; ++i) {
        if (results[i] != sat)
            m.satRepeatsAsArrived[i - domain::kIntervalCount] = results[i];
    }
    return m;
}

} // namespace quorvex::format
