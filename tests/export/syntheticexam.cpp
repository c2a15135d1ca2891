#include "syntheticexam.h"

namespace quorvex {

void PrintTo(const SyntheticCase& c, std::ostream* os)
{
    *os << c.name;
}

void PrintTo(ExportFormat format, std::ostream* os)
{
    *os << exportFormatInfo(format).key;
}

int syntheticSample(int k, int i)
{
    return (i * (2 * k + 3) + 97 * k) % 1024 - 512;
}

ExportExam syntheticExam(const SyntheticCase& c)
{
    ExportExam e;
    if (!c.anonymous) {
        e.examNumber = QStringLiteral("202500042");
        e.patientName = QStringLiteral("João da Conceição");
        e.patientId = QStringLiteral("123.456.789-09");
        e.birthDate = QDate(1958, 5, 2);
        e.sex = PatientSex::Female;
        e.age = 66;
        e.weightKg = 61.5;
        e.heightCm = 158;
        e.systolicMmHg = 130;
        e.diastolicMmHg = 85;
        e.requestingPhysician = QStringLiteral("Dra. Lúcia Prado");
        e.reportingPhysician = QStringLiteral("Dr. Otávio Reis");
        e.clinicalData = QStringLiteral("Dor torácica atípica");
        e.reportText = QStringLiteral("Ritmo sinusal. Eixo elétrico normal.");
        e.results[Interval::PRi] = {QStringLiteral("0.160s"), 0.16};
        e.results[Interval::FC] = {QStringLiteral("75 bpm"), 75};
        e.results[Interval::SAQRS] = {QStringLiteral("+ 60°"), 60};
    }
    if (!c.anonymous)
        e.recordedAt = QDateTime(QDate(2025, 3, 4), QTime(10, 11, 12));
    e.recordedBy = QStringLiteral("Ana Técnica");
    e.gainIndex = c.gainIndex;
    e.filterIndex = 1;
    e.frames = c.frames;
    e.samples.resize(std::size_t(c.frames) * kLeadCount);
    for (int k = 0; k < kLeadCount; ++k)
        for (int i = 0; i < c.frames; ++i)
            e.samples[std::size_t(k) * c.frames + i] = std::int16_t(syntheticSample(k, i));
    return e;
}

} // namespace quorvex
