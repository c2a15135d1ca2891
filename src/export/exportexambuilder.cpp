#include "export/exportexambuilder.h"

#include "capture/leadsamples.h"
#include "measurement/measurementset.h"
#include "storage/examdata.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorvex {

namespace {

constexpr int kMiddleCount = 512;

// A clinical value as typed ("70", "1,75"); "0", blank or no number is not given.
std::optional<double> positiveNumber(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !(value > 0))
        return std::nullopt;
    return value;
}

std::optional<int> positiveInteger(const QString& text)
{
    const std::optional<double> value = positiveNumber(text);
    if (!value || *value != double(int(*value)))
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

QDateTime collectionTime(const QString& dateText, const QString& timeText)
{
    const QDate date = dateFromShortText(dateText);
    if (!date.isValid())
        return {};
    QTime time = QTime::fromString(timeText.trimmed(), QString::fromLatin1(kLongTimeFormat));
    if (!time.isValid())
        time = QTime(0, 0);
    return QDateTime(date, time);
}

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

ExportExam buildExportExam(const ExamData& exam, const MeasurementSet& measurements,
                           const LeadSamples& samples)
{
    ExportExam e;
    e.examNumber = exam.Exame.text().trimmed();
    e.patientName = exam.Nome.text().trimmed();
    e.patientId = exam.CPF.text().trimmed();
    if (e.patientId.isEmpty() && exam.idPaciente >= 0)
        e.patientId = QString::number(exam.idPaciente);
    e.birthDate = dateFromShortText(exam.Nascimento);
    e.sex = sexFrom(exam.Sexo);
    e.age = positiveInteger(exam.Idade);
    e.ageUnit = ageUnitFrom(exam.UnidadeIdade);
    e.weightKg = positiveNumber(exam.Peso);
    e.heightCm = positiveNumber(exam.Altura);
    e.systolicMmHg = positiveInteger(exam.Sistolica);
    e.diastolicMmHg = positiveInteger(exam.Diastolica);

    e.recordedAt = collectionTime(exam.DataColeta, exam.HoraColeta);
    e.recordedBy = exam.NomeColeta.text().trimmed();
    e.requestingPhysician = exam.MedSol.text().trimmed();
    e.reportingPhysician = exam.MedLaudo.text().trimmed();
    e.clinicalData = exam.Dados.text().trimmed();
    e.reportText = exam.Laudo.text().trimmed();
    e.gainIndex = exam.Ganho;
    e.filterIndex = exam.Filtro;

    for (int i = 0; i < kIntervalCount; ++i) {
        const QString text = measurements.intervals[i].trimmed();
        e.results[i] = {text, resultValue(text)};
    }

    e.frames = std::clamp(samples.count(), 0, LeadSamples::kSamplesPerLead);
    e.samples.resize(std::size_t(e.frames) * kLeadCount);
    for (int k = 0; k < kLeadCount; ++k) {
        std::int16_t* out = e.samples.data() + std::size_t(k) * e.frames;
        for (int i = 0; i < e.frames; ++i)
            out[i] = std::int16_t(samples.sample(k, i) - kMiddleCount);
    }
    return e;
}

} // namespace quorvex
