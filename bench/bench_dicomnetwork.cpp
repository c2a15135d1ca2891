// The hospital's network against the local test servers that scripts/services/orthanc.sh and
// worklist.sh start (source them first; without them every case is skipped):
//   BM_SendExam      one exam to the PACS: its waveform and report objects built and both stored
//                    in one association (target: at most 300 ms);
//   BM_Worklist100   a worklist query that returns 100 scheduled procedures (target: at most 300 ms);
//   BM_Echo          a verification, the least an association costs.
// The report page stands in at the size the report's own benchmark allows (200 KB).
#include "export/dicomstudy.h"
#include "export/studyidentity.h"
#include "platform/dcmtk/dcmtkdicomnetwork.h"

#include <QDate>

#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>

namespace quorvex {
namespace {

std::optional<DicomPeer> peer(const char* prefix, const char* aeVariable = "_AET")
{
    const QByteArray p(prefix);
    const QString host = qEnvironmentVariable(p + "_HOST");
    if (host.isEmpty())
        return std::nullopt;
    return DicomPeer{host, qEnvironmentVariableIntValue(p + "_PORT"), qEnvironmentVariable(p + aeVariable),
                     QStringLiteral("QUORVEX"), 10};
}

// A full recording (2000 frames, 8.33 s) of a patient with every field of the file export.
ExportExam benchExam()
{
    ExportExam e;
    e.examNumber = QStringLiteral("202500042");
    e.patientName = QStringLiteral("Maria Aparecida dos Santos");
    e.patientId = QStringLiteral("123.456.789-09");
    e.birthDate = QDate(1958, 5, 2);
    e.sex = PatientSex::Female;
    e.age = 66;
    e.recordedAt = QDateTime(QDate(2025, 3, 4), QTime(10, 11, 12));
    e.requestingPhysician = QStringLiteral("Dra. Lúcia Prado");
    e.reportText = QStringLiteral("Ritmo sinusal. Eixo elétrico normal.");
    e.gainIndex = 1;
    e.frames = 2000;
    e.samples.resize(std::size_t(e.frames) * kLeadCount);
    for (int k = 0; k < kLeadCount; ++k)
        for (int i = 0; i < e.frames; ++i)
            e.samples[std::size_t(k) * e.frames + i] = std::int16_t(300 * std::sin(i * 0.05 + k));
    return e;
}

void BM_SendExam(benchmark::State& state)
{
    const auto pacs = peer("QUORVEX_TEST_ORTHANC");
    if (!pacs) {
        state.SkipWithError("Orthanc is not running: source scripts/services/orthanc.sh first");
        return;
    }
    const ExportExam exam = benchExam();
    const StudyOrder order{QStringLiteral("ACC-BENCH"), {}, QStringLiteral("Dra. Helena Nogueira"), {}};
    const QByteArray report = QByteArray("%PDF-1.4\n") + QByteArray(200 * 1024, 'x');
    DcmtkDicomNetwork network;
    for (auto _ : state) {
        const auto identity = studyIdentity(exam, 1, order);
        if (!identity) {
            state.SkipWithError("the study identity could not be made");
            break;
        }
        const auto objects = buildDicomStudy(exam, identity.value(), report);
        if (!objects) {
            state.SkipWithError("the objects could not be built");
            break;
        }
        if (!network.store(*pacs, {objects.value().waveform, objects.value().report})) {
            state.SkipWithError("the PACS did not store the exam");
            break;
        }
    }
}
BENCHMARK(BM_SendExam)->Unit(benchmark::kMillisecond);

void BM_Worklist100(benchmark::State& state)
{
    const auto worklist = peer("QUORVEX_TEST_WORKLIST", "_AET100");
    if (!worklist) {
        state.SkipWithError("the worklist server is not running: source scripts/services/worklist.sh first");
        return;
    }
    DcmtkDicomNetwork network;
    const WorklistQuery query = WorklistQuery::forDay(QStringLiteral("QUORVEX"), QDate(2025, 3, 4));
    for (auto _ : state) {
        const auto answer = network.findWorklist(*worklist, query);
        if (!answer || answer.value().size() != 100) {
            state.SkipWithError("the worklist did not give 100 items");
            break;
        }
        benchmark::DoNotOptimize(answer.value().data());
    }
}
BENCHMARK(BM_Worklist100)->Unit(benchmark::kMillisecond);

void BM_Echo(benchmark::State& state)
{
    const auto pacs = peer("QUORVEX_TEST_ORTHANC");
    if (!pacs) {
        state.SkipWithError("Orthanc is not running: source scripts/services/orthanc.sh first");
        return;
    }
    DcmtkDicomNetwork network;
    for (auto _ : state)
        if (!network.echo(*pacs)) {
            state.SkipWithError("the PACS did not answer");
            break;
        }
}
BENCHMARK(BM_Echo)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvex

BENCHMARK_MAIN();
