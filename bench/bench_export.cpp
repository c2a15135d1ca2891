#include "capture/leadsamples.h"
#include "export/exportexambuilder.h"
#include "export/exportformat.h"
#include "measurement/measurementset.h"
#include "storage/examdata.h"
#include "storage/recordadapter.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace quorvex;

// One whole export of a full recording (2000 frames, 8.33 s): the export value built from the
// open exam, the file encoded and written into a temporary folder. Target: at most 20 ms each.
void BM_ExportExam(benchmark::State& state)
{
    const ExportFormat format = kExportFormats[std::size_t(state.range(0))];
    state.SetLabel(exportFormatInfo(format).key);

    ExamData exam;
    exam.Exame = QStringLiteral("202500042");
    exam.Nome = QStringLiteral("Maria José da Conceição");
    exam.CPF = QStringLiteral("123.456.789-09");
    exam.Nascimento = QStringLiteral("02/05/1958");
    exam.Sexo = QStringLiteral("Fem.");
    exam.DataColeta = QStringLiteral("04/03/2025");
    exam.HoraColeta = QStringLiteral("10:11:12");
    exam.Laudo = QStringLiteral("Ritmo sinusal. Eixo elétrico normal. Sem alterações da repolarização.");
    exam.Ganho = 1;
    MeasurementSet measurements;
    measurements.intervals[Interval::PRi] = QStringLiteral("0.160s");
    measurements.intervals[Interval::FC] = QStringLiteral("75 bpm");
    LeadSamples samples;
    for (int k = 0; k < kLeadCount; ++k)
        for (int i = 0; i < 2000; ++i)
            samples.lead()[k * LeadSamples::kSamplesPerLead + i] = 512 + int(300 * std::sin(i * 0.05 + k));
    for (int i = 0; i < 2000; ++i)
        samples.commitFrame();

    QTemporaryDir dir;
    const QString path =
        dir.filePath(QStringLiteral("exam") + QString::fromLatin1(exportFormatInfo(format).suffix));
    for (auto _ : state) {
        const ExportExam value = buildExportExam(examFrom(exam, measurements), samples);
        const Result<ExportFailure> written = writeExport(format, value, path);
        if (!written) {
            state.SkipWithError("export failed");
            break;
        }
    }
}
BENCHMARK(BM_ExportExam)->DenseRange(0, int(kExportFormats.size()) - 1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
