#include "domain/exam.h"
#include "domain/examfields.h"
#include "format/examtexts.h"
#include "format/parsers.h"
#include "storage/examdata.h"
#include "storage/examfile.h"
#include "storage/recordadapter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>

// The exam file of a complete exam (every field typed, the measured values, the marked points and a
// full 40000-byte recording) written and read, as the save and the opening of a file do: on the
// exam, and on the open exam's record.
namespace {

using namespace quorvex;

domain::Exam completeExam()
{
    using Field = domain::ExamFieldId;
    const std::pair<Field, const char*> typed[] = {
        {Field::Exame, "202500042"},
        {Field::Nome, "José Antônio da Conceição"},
        {Field::Endereco, "Rua São João, 12"},
        {Field::CPF, "529.982.247-25"},
        {Field::Nascimento, "03/04/1950"},
        {Field::Idade, "74"},
        {Field::UnidadeIdade, "Ano(s)"},
        {Field::Peso, "81"},
        {Field::Altura, "172"},
        {Field::IMC, " 27"},
        {Field::Sexo, "Masc."},
        {Field::Sistolica, "130"},
        {Field::Diastolica, "85"},
        {Field::CT, "190"},
        {Field::CHDL, "45"},
        {Field::CLDL, "120"},
        {Field::Trig, "150"},
        {Field::Glic, "99"},
        {Field::MedSol, "Dra. Ana Lima"},
        {Field::CRMSol, "12345-SP"},
        {Field::MedLaudo, "Dr. Cláudio Reis"},
        {Field::CRMLaudo, "54321-RJ"},
        {Field::DataColeta, "10/06/2024"},
        {Field::HoraColeta, "14:05:09"},
        {Field::DataLaudo, "11/06/2024"},
        {Field::HoraLaudo, "09:30:00"},
        {Field::NomeColeta, "tecnico1"},
        {Field::Ganho, "2"},
        {Field::Filtro, "1"},
        {Field::Medicamentos, "AAS 100 mg; atenolol 50 mg"},
        {Field::Dados, "Dor torácica há 2 dias, sem irradiação."},
        {Field::Laudo, "Ritmo sinusal, eixo normal, sem alterações da repolarização."},
    };
    domain::Exam exam;
    for (const auto& [field, text] : typed)
        format::setFieldText(exam, field, QString::fromUtf8(text));
    domain::Measurements& m = exam.measurements;
    for (int lead = 0; lead < kLeadCount; ++lead) {
        for (int row = 0; row < domain::kAmplitudeRows; ++row)
            m.amplitudes[std::size_t(row)][lead] = float(lead * 7 - row * 13) * 0.1f;
        m.st[lead] = float(lead - 6) * 0.05f;
    }
    const float results[] = {0.083f, 0.167f, 0.092f, 0.383f, 0.412f, 0.867f, 69.0f, 45.0f, -50.0f, 30.0f};
    for (int i = 0; i < domain::kIntervalCount; ++i)
        m.intervals[i] = results[i];
    for (int slot = 0; slot < domain::PointTable::kSlots; ++slot) {
        m.points.x(slot) = 400 + slot * 11;
        m.points.y(slot) = 300 - slot * 3;
    }
    return exam;
}

domain::Recording fullRecording()
{
    domain::Recording recording;
    recording.bytes.resize(domain::Recording::kMaxBytes);
    for (int i = 0; i < domain::Recording::kMaxBytes; ++i)
        recording.bytes[i] = char(i * 31 + 7);
    return recording;
}

void BM_BuildExamFile(benchmark::State& state)
{
    const domain::Exam exam = completeExam();
    const domain::Recording recording = fullRecording();
    for (auto _ : state)
        benchmark::DoNotOptimize(buildExamFile(exam, recording));
}
BENCHMARK(BM_BuildExamFile)->Unit(benchmark::kMicrosecond);

void BM_ReadExamFile(benchmark::State& state)
{
    const QByteArray file = buildExamFile(completeExam(), fullRecording());
    for (auto _ : state) {
        const ResultOf<ExamFileContents, StorageFailure> read = readExamFile(file);
        if (!read)
            state.SkipWithError("the file was not read");
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_ReadExamFile)->Unit(benchmark::kMicrosecond);

// The save of the patient window: the file of the open exam's record.
void BM_BuildExamFileFromRecord(benchmark::State& state)
{
    const domain::Exam exam = completeExam();
    ExamData record;
    recordFrom(exam, record);
    PointTable points;
    points.v = exam.measurements.points.v;
    const domain::Recording recording = fullRecording();
    for (auto _ : state)
        benchmark::DoNotOptimize(buildExamFile(record, points, recording));
}
BENCHMARK(BM_BuildExamFileFromRecord)->Unit(benchmark::kMicrosecond);

// The opening of a file into the open exam's record.
void BM_ReadExamFileIntoRecord(benchmark::State& state)
{
    const QByteArray file = buildExamFile(completeExam(), fullRecording());
    for (auto _ : state) {
        ExamData record;
        PointTable points;
        domain::Recording recording;
        const ResultOf<int, StorageFailure> read = readExamFile(file, record, points, recording);
        if (!read)
            state.SkipWithError("the file was not read");
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(BM_ReadExamFileIntoRecord)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
