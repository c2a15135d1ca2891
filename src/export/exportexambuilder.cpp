#include "export/exportexambuilder.h"

#include "capture/leadsamples.h"
#include "format/examtexts.h"
#include "format/parsers.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvex {

namespace {

constexpr int kMiddleCount = 512;

// A clinical value as typed ("70", "1,75"); "0", blank, no number or no finite number ("inf") is
// not given.
std::optional<double> positiveNumber(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value) || !(value > 0))
        return std::nullopt;
    return value;
}

// A whole number as typed; one beyond what an int holds is not given (each format then leaves out
// what it cannot hold).
std::optional<int> positiveInteger(const QString& text)
{
    const std::optional<double> value = positiveNumber(text);
    if (!value || *value > std::numeric_limits<int>::max() || *value != std::trunc(*value))
        return std::nullopt;
    return int(*value);
}

PatientSex sexFrom(const QString& text)
{
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1String("Masc"), Qt::CaseInsensitive))
        return PatientSex::Male;
    if (t.startsWith(QLatin1String("Fem"), Qt::CaseInsensitive))
        return PatientSex::Female;
    return PatientSex::Unknown;
}

AgeUnit ageUnitFrom(const QString& text)
{
    const QString t = text.trimmed();
    if (t.startsWith(QStringLiteral("M"), Qt::CaseInsensitive))
        return AgeUnit::Months;
    if (t.startsWith(QStringLiteral("D"), Qt::CaseInsensitive))
        return AgeUnit::Days;
    return AgeUnit::Years;
}

// A short date; an invalid date for a text that is none.
QDate dateFrom(const QString& text)
{
    return format::date(text).value().value_or(QDate());
}

QDateTime collectionTime(const QString& dateText, const QString& timeText)
{
    const QDate date = dateFrom(dateText);
    if (!date.isValid())
        return {};
    // "H" takes the hour with one digit or two, as exam files of other installations hold it; a
    // time kept as hours and minutes is that minute.
    const QString t = timeText.trimmed();
    QTime time = QTime::fromString(t, QStringLiteral("H:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(t, QStringLiteral("H:mm"));
    if (!time.isValid())
        time = QTime(0, 0);
    return QDateTime(date, time);
}

// The export being built, and the fields that only make a value together.
struct Gathered
{
    ExportExam exam;
    QString collectionDate;
    QString collectionTime;
};

// How one field of the exam field table goes into the export: its text for the export (a byte's
// in decimal).
struct Carried
{
    domain::ExamFieldId id;
    void (*take)(Gathered& g, const QString& value);
};

using Id = domain::ExamFieldId;

constexpr Carried kCarried[] = {
    {Id::Exame, [](Gathered& g, const QString& v) { g.exam.examNumber = v; }},
    {Id::Nome, [](Gathered& g, const QString& v) { g.exam.patientName = v; }},
    {Id::CPF, [](Gathered& g, const QString& v) { g.exam.patientId = v; }},
    {Id::Nascimento, [](Gathered& g, const QString& v) { g.exam.birthDate = dateFrom(v); }},
    {Id::Sexo, [](Gathered& g, const QString& v) { g.exam.sex = sexFrom(v); }},
    {Id::Idade, [](Gathered& g, const QString& v) { g.exam.age = positiveInteger(v); }},
    {Id::UnidadeIdade, [](Gathered& g, const QString& v) { g.exam.ageUnit = ageUnitFrom(v); }},
    {Id::Peso, [](Gathered& g, const QString& v) { g.exam.weightKg = positiveNumber(v); }},
    {Id::Altura, [](Gathered& g, const QString& v) { g.exam.heightCm = positiveNumber(v); }},
    {Id::Sistolica, [](Gathered& g, const QString& v) { g.exam.systolicMmHg = positiveInteger(v); }},
    {Id::Diastolica, [](Gathered& g, const QString& v) { g.exam.diastolicMmHg = positiveInteger(v); }},
    {Id::DataColeta, [](Gathered& g, const QString& v) { g.collectionDate = v; }},
    {Id::HoraColeta, [](Gathered& g, const QString& v) { g.collectionTime = v; }},
    {Id::NomeColeta, [](Gathered& g, const QString& v) { g.exam.recordedBy = v; }},
    {Id::MedSol, [](Gathered& g, const QString& v) { g.exam.requestingPhysician = v; }},
    {Id::MedLaudo, [](Gathered& g, const QString& v) { g.exam.reportingPhysician = v; }},
    {Id::Dados, [](Gathered& g, const QString& v) { g.exam.clinicalData = v; }},
    {Id::Laudo, [](Gathered& g, const QString& v) { g.exam.reportText = v; }},
    {Id::Ganho, [](Gathered& g, const QString& v) { g.exam.gainIndex = v.toInt(); }},
    {Id::Filtro, [](Gathered& g, const QString& v) { g.exam.filterIndex = v.toInt(); }},
};

} // namespace

std::optional<double> resultValue(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^([+-]?)\\s*(\\d+(?:\\.\\d+)?)"));
    const QRegularExpressionMatch match = number.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const double magnitude = match.captured(2).toDouble();
    return match.captured(1) == QLatin1String("-") ? -magnitude : magnitude;
}

ExportExam buildExportExam(const domain::Exam& exam, const LeadSamples& samples)
{
    Gathered g;
    for (const Carried& c : kCarried)
        c.take(g, format::fieldText(exam, c.id, format::Edge::Export));
    ExportExam& e = g.exam;
    // A patient without a taxpayer number is known to other systems by the registry's number.
    if (e.patientId.isEmpty() && exam.patient.valid())
        e.patientId = QString::number(exam.patient.value);
    e.recordedAt = collectionTime(g.collectionDate, g.collectionTime);

    for (int i = 0; i < kIntervalCount; ++i) {
        const QString text =
            format::resultText(domain::Interval(i), exam.measurements.intervals[i]).trimmed();
        e.results[i] = {text, resultValue(text)};
    }

    e.frames = std::clamp(samples.count(), 0, LeadSamples::kSamplesPerLead);
    e.samples.resize(std::size_t(e.frames) * kLeadCount);
    for (int k = 0; k < kLeadCount; ++k) {
        std::int16_t* out = e.samples.data() + std::size_t(k) * e.frames;
        for (int i = 0; i < e.frames; ++i)
            out[i] = std::int16_t(samples.sample(k, i) - kMiddleCount);
    }
    return std::move(g.exam);
}

} // namespace quorvex
