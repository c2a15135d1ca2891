#pragma once

#include "capture/leadsamples.h"
#include "devsim/devicesimulator.h"
#include "measurement/computations.h"
#include "measurement/pointtable.h"
#include "storage/examdata.h"
#include "storage/examfile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace quorvex::testing {

// An exam as a clinic files it: the patient and clinical values, physicians, the report, the
// measured values of its table, and 8.3 s of the simulated device's ECG in the history ring.
inline ExamData sampleExamData()
{
    ExamData e;
    e.Exame = QStringLiteral("202500042");
    e.Nome = QStringLiteral("Maria Aparecida dos Santos");
    e.Sexo = QStringLiteral("Fem.");
    e.Idade = QStringLiteral("58");
    e.UnidadeIdade = QStringLiteral("Ano(s)");
    e.Peso = QStringLiteral("72");
    e.Altura = QStringLiteral("162");
    e.IMC = QStringLiteral("27.4");
    e.Sistolica = QStringLiteral("130");
    e.Diastolica = QStringLiteral("85");
    e.CT = QStringLiteral("210");
    e.CHDL = QStringLiteral("48");
    e.CLDL = QStringLiteral("135");
    e.Glic = QStringLiteral("98");
    e.Trig = QStringLiteral("160");
    e.Medicamentos = QStringLiteral("Losartana 50 mg 1x/dia, AAS 100 mg");
    e.Dados =
        QString::fromUtf8("Hipertensão arterial há 10 anos.\nPalpitações esporádicas.\nNega dor torácica.");
    e.Laudo = QString::fromUtf8("Ritmo sinusal.\nFrequência cardíaca normal.\nEixo elétrico normal.\n"
                                "ECG dentro dos limites da normalidade.");
    e.MedSol = QStringLiteral("Dr. Carlos Eduardo Lima");
    e.CRMSol = QStringLiteral("54321-SP");
    e.MedLaudo = QStringLiteral("Dra. Helena Prado");
    e.CRMLaudo = QStringLiteral("12345-SP");
    e.DataColeta = QStringLiteral("14/03/2025");
    e.HoraColeta = QStringLiteral("9:41:07");
    e.DataLaudo = QStringLiteral("14/03/2025");
    e.HoraLaudo = QStringLiteral("10:02:33");
    e.NomeColeta = QStringLiteral("tecnico");
    e.Ganho = 1;
    const float waves[5] = {1.2f, 9.8f, -2.4f, 2.6f, 0.1f};
    for (int row = 0; row < 5; ++row)
        for (int k = 0; k < 12; ++k)
            e.TabelaValores[std::size_t(row)][std::size_t(k)] =
                signedMillimetreText(waves[row] * (1 - 0.05f * k));
    const char* intervals[10] = {"0.092s", "0.160s", "0.088s", "0.380s", "0.401s",
                                 "0.833s", "72",     "+ 60°",  "+ 45°",  "+ 40°"};
    for (int i = 0; i < 10; ++i)
        e.TabelaValores[5][std::size_t(i)] = QString::fromUtf8(intervals[i]);
    return e;
}

// 2000 frames (8.3 s) of the simulated device into the history ring.
inline void recordSampleEcg(LeadSamples& samples)
{
    DeviceSimulator device{SimOptions{}};
    std::uint8_t frame[FrameEncoder::kMaxFrameBytes];
    for (int i = 0; i < 2000; ++i)
        samples.storeHistory(frame, device.nextFrame(frame));
}

inline QByteArray sampleExamFile(const ExamData& exam = sampleExamData())
{
    LeadSamples samples;
    recordSampleEcg(samples);
    return buildExamFile(exam, PointTable{}, samples);
}

} // namespace quorvex::testing
