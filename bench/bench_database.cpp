// The database with a clinic's worth of rows: 100 000 patients and 1 000 000 exams, on SQLite and
// (when QUORVEX_TEST_PG_HOST/PORT/USER/DB name a server, e.g. after sourcing
// scripts/services/postgres.sh) on PostgreSQL.
//
// The generated exam rows carry clinical texts and measured values but no recording (a 40 KB
// recording each would make 40 GB); the exam saved and restored, and the 1 000 imported exam
// files, carry a full 40000-byte recording. The SQLite file is generated once and kept in
// /tmp/quorvex-bench/ (the PostgreSQL rows in schema quorvex_bench) for later runs.

#include "capture/leadsamples.h"
#include "generateddatabase.h"
#include "measurement/measurementset.h"
#include "platform/databasesettings.h"
#include "platform/messagesink.h"
#include "platform/qt/sqldatabase.h"
#include "storage/datamodule.h"
#include "storage/examdata.h"
#include "storage/examfile.h"
#include "storage/examstore.h"
#include "storage/examwindowtexts.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#ifdef QUORVEX_BENCH_REVIEW
#include "acquisition/devicestatus.h"
#include "acquisition/framedecoder.h"
#include "display/review.h"
#include "display/tracerenderer.h"
#include "frames.h"

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#endif

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace quorvex {
namespace {

using bench::Engine;
using bench::openGenerated;
using bench::run;

constexpr int kImportedFiles = 1000;

class YesSink : public MessageSink
{
public:
    void show(const QString& text) override { last = text; }
    bool confirm(const QString&, const QString&) override { return true; }
    QString last;
};

// What a receptionist types into the search box, one key at a time.
const char* const kTyped[] = {"M",       "Ma",       "Mar",       "Mari",    "Maria",    "Maria ",
                              "Maria S", "Maria Sa", "Maria San", "Z",       "Zi",       "Zil",
                              "Zild",    "Zilda",    "Zilda ",    "Zilda M", "Zilda Mo", "Zilda Mou"};

void beginsWith(benchmark::State& state, const Engine* engine)
{
    auto m = openGenerated(*engine);
    if (!m) {
        state.SkipWithError("database not available");
        return;
    }
    DataTable& p = m->TPaciente();
    p.setSortField(QStringLiteral("Nome"));
    p.open();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto r =
            p.locateBeginsWith(QStringLiteral("Nome"), QString::fromUtf8(kTyped[i++ % std::size(kTyped)]));
        benchmark::DoNotOptimize(r);
    }
}

// The same search without the index: every row is read and compared.
void fullScan(benchmark::State& state, const Engine* engine)
{
    auto m = openGenerated(*engine);
    if (!m) {
        state.SkipWithError("database not available");
        return;
    }
    Database& db = m->database();
    const QString sql =
        QStringLiteral("SELECT \"idPaciente\", \"Nome\" FROM \"Cadastro\" WHERE substr(\"Nome\", 1, ?) = ? "
                       "ORDER BY (\"Nome\" || ''), \"idPaciente\" LIMIT 1");
    std::size_t i = 0;
    for (auto _ : state) {
        const QString prefix = QString::fromUtf8(kTyped[i++ % std::size(kTyped)]);
        const SqlResult r = db.exec(sql, {int(prefix.size()), prefix});
        if (!r.ok)
            state.SkipWithError(qPrintable(db.lastError()));
        benchmark::DoNotOptimize(r);
    }
}

void exactLocate(benchmark::State& state, const Engine* engine)
{
    auto m = openGenerated(*engine);
    if (!m) {
        state.SkipWithError("database not available");
        return;
    }
    DataTable& p = m->TPaciente();
    p.open();
    const QString names[] = {QStringLiteral("Maria Santos Silva"), QStringLiteral("Zilda Moura Lacerda"),
                             QStringLiteral("Ana Alves Silva"), QStringLiteral("maria santos silva")};
    std::size_t i = 0;
    for (auto _ : state) {
        const auto r = p.locate(QStringLiteral("Nome"), names[i++ % std::size(names)]);
        benchmark::DoNotOptimize(r);
    }
}

struct Workbench
{
    ExamData exam;
    MeasurementSet measurement;
    LeadSamples samples;
    ExamWindowTexts texts;
    YesSink sink;

    void fill(const QString& name, const QString& number, int seed)
    {
        exam = ExamData();
        exam.Nome = name;
        exam.Exame = number;
        exam.Endereco = QStringLiteral("Rua do Teste, 1");
        exam.Sexo = QStringLiteral("Fem.");
        exam.Nascimento = QStringLiteral("01/01/1970");
        exam.DataColeta = QStringLiteral("05/03/2024");
        exam.HoraColeta = QStringLiteral("10:11:12");
        exam.CarimboColeta = exam.HoraColeta;
        exam.Idade = QStringLiteral("54");
        exam.Laudo = QStringLiteral("Ritmo sinusal, eixo normal.");
        for (int k = 0; k < kLeadCount; ++k)
            exam.TabelaValores[4][std::size_t(k)] = QStringLiteral("+0.05");
        measurement = MeasurementSet();
        measurement.points.x(0) = 120 + seed % 50;
        measurement.points.y(0) = 300;
        samples.resetForAcquisition();
        for (int i = 0; i < LeadSamples::kHistorySize + 100; ++i)
            samples.storeHistory(std::uint8_t((i * 37 + seed) & 0xff));
    }

    // A restored recording into the store and decoded, as the program's capture pipeline takes it.
    void loadRecording(const std::optional<domain::Recording>& recording)
    {
        if (recording)
            samples.loadRecording(reinterpret_cast<const std::uint8_t*>(recording->bytes.constData()),
                                  int(recording->bytes.size()));
        else
            samples.clearRecording();
        samples.rebuildFromHistory();
    }
    // An exam file's recording into the store, the lead arrays cleared, as an import takes it.
    void takeFileRecording(const domain::Recording& recording)
    {
        samples.loadRecording(reinterpret_cast<const std::uint8_t*>(recording.bytes.constData()),
                              int(recording.bytes.size()));
        samples.clearSamples();
    }
};

void saveAndRestore(benchmark::State& state, const Engine* engine)
{
    auto m = openGenerated(*engine);
    if (!m) {
        state.SkipWithError("database not available");
        return;
    }
    auto w = std::make_unique<Workbench>();
    ExamStore store(*m, w->exam, w->measurement, w->samples, w->texts, w->sink);
    store.setRecordingLoader([&w](const std::optional<domain::Recording>& r) { w->loadRecording(r); });
    // A patient of the generated registry, with one exam that has a full recording.
    w->fill(QStringLiteral("Maria Santos Silva"), QStringLiteral("202412345"), 1);
    const auto stored = [](const FilingResult& filed) {
        return filed && filed.value() == ExamFiling::Stored;
    };
    if (!store.findPatientByName()) {
        state.SkipWithError("patient search failed");
        return;
    }
    store.showExamData();
    if (const FilingResult filed = store.saveExamRecord(); !stored(filed)) {
        state.SkipWithError(qPrintable(filed ? w->sink.last : storageMessage(filed)));
        return;
    }
    int seed = 0;
    for (auto _ : state) {
        w->measurement.points.x(0) = 100 + (++seed % 100);
        const bool saved = stored(store.saveExamRecord());
        const bool restored =
            store.findExamByNumber(QStringLiteral("202412345")) && store.restoreExamRecord();
        if (!saved || !restored || w->samples.historyWrite() != 39999)
            state.SkipWithError("save or restore failed");
    }
}

#ifdef QUORVEX_BENCH_REVIEW
// Opening a stored exam, as the registry's "Visualizar  Exame" does: the row found by its number
// and restored with its 40000-byte recording, the lead samples rebuilt from the recording, and the
// review drawn on a live picture of a 1600 x 1050 window.
// A recording the review can draw: the device's frames, more than the history holds.
void recordFrames(LeadSamples& samples)
{
    samples.resetForAcquisition();
    for (int n = 0; n < LeadSamples::kHistorySize / 20 + 10; ++n) {
        testing::FrameSpec frame;
        for (int k = 0; k < kLeadCount; ++k)
            frame.samples[k] = 512 + (n * 7 + k * 83) % 200;
        // No byte after the start byte may be ':' (the frame would restart there).
        std::vector<std::uint8_t> bytes;
        for (int reserved = 0; reserved < 256; ++reserved) {
            frame.reserved = std::uint8_t(reserved);
            bytes.clear();
            testing::appendFrame(bytes, frame, FrameVariant::Colon);
            if (std::find(bytes.begin() + 1, bytes.end(), std::uint8_t(':')) == bytes.end())
                break;
        }
        samples.storeHistory(bytes.data(), bytes.size());
    }
}

void openExam(benchmark::State& state, const Engine* engine)
{
    auto m = openGenerated(*engine);
    if (!m) {
        state.SkipWithError("database not available");
        return;
    }
    auto w = std::make_unique<Workbench>();
    ExamStore store(*m, w->exam, w->measurement, w->samples, w->texts, w->sink);
    store.setRecordingLoader([&w](const std::optional<domain::Recording>& r) { w->loadRecording(r); });
    w->fill(QStringLiteral("Maria Santos Silva"), QStringLiteral("202412345"), 1);
    recordFrames(w->samples);
    if (!store.findPatientByName()) {
        state.SkipWithError("patient search failed");
        return;
    }
    store.showExamData();
    if (const FilingResult filed = store.saveExamRecord(); !filed || filed.value() != ExamFiling::Stored) {
        state.SkipWithError(qPrintable(filed ? w->sink.last : storageMessage(filed)));
        return;
    }
    // The samples are rebuilt through the program's frame decoder.
    DeviceStatus status;
    FrameDecoder decoder(w->samples, status);
    decoder.setVariant(FrameVariant::Colon);
    w->samples.setDecoder(&decoder);
    QImage picture(1500, 1000, QImage::Format_RGB32);
    TraceRenderer renderer(picture, w->samples);
    renderer.setLayout(TraceLayout::compute(995, 1400, 705));
    renderer.drawInitialGrid();
    Review review(renderer, w->samples);
    for (auto _ : state) {
        // Another exam was open before.
        state.PauseTiming();
        w->exam = ExamData();
        w->samples.resetForAcquisition();
        state.ResumeTiming();
        const bool restored =
            store.findExamByNumber(QStringLiteral("202412345")) && store.restoreExamRecord();
        w->samples.rebuildFromHistory();
        const ReviewBar bar = review.showRecording(false);
        benchmark::DoNotOptimize(picture.constBits());
        if (!restored || w->samples.historyWrite() != 39999 || !bar.visible)
            state.SkipWithError("the exam was not opened");
    }
}
#endif

void importFiles(benchmark::State& state, const Engine* engine)
{
    auto m = openGenerated(*engine);
    if (!m) {
        state.SkipWithError("database not available");
        return;
    }
    const QString folder = QStringLiteral("/tmp/quorvex-bench/import-%1").arg(QLatin1String(engine->name));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    auto w = std::make_unique<Workbench>();
    QStringList files;
    for (int i = 0; i < kImportedFiles; ++i) {
        w->fill(QStringLiteral("Importado %1").arg(i, 4, 10, QLatin1Char('0')),
                QStringLiteral("2024%1").arg(i, 5, 10, QLatin1Char('0')), i);
        const QString path = folder + QStringLiteral("/exame%1.crv").arg(i);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(buildExamFile(w->exam, w->measurement.points, w->samples)) < 0) {
            state.SkipWithError("cannot write the exam files");
            return;
        }
        files.append(path);
    }
    Database& db = m->database();
    auto removeImported = [&] {
        run(db,
            QStringLiteral(
                "DELETE FROM \"Paciente\" WHERE \"idPaciente\" IN (SELECT \"idPaciente\" FROM \"Cadastro\" "
                "WHERE \"Nome\" >= ? AND \"Nome\" < ?)"),
            {QStringLiteral("Importado "), QStringLiteral("Importado!")});
        run(db, QStringLiteral("DELETE FROM \"Cadastro\" WHERE \"Nome\" >= ? AND \"Nome\" < ?"),
            {QStringLiteral("Importado "), QStringLiteral("Importado!")});
    };
    removeImported();
    ExamStore store(*m, w->exam, w->measurement, w->samples, w->texts, w->sink);
    int failed = 0;
    for (auto _ : state) {
        for (const QString& path : files) {
            w->exam = ExamData();
            w->measurement = MeasurementSet();
            domain::Recording recording;
            const ResultOf<int, StorageFailure> read =
                readExamFile(path, w->exam, w->measurement.points, recording);
            if (read)
                w->takeFileRecording(recording);
            store.showExamData();
            const FilingResult filed = read ? store.importExam() : FilingResult(read.status());
            if (!filed || filed.value() != ExamFiling::Stored) {
                ++failed;
                if (!filed)
                    w->sink.last = storageMessage(filed);
            }
        }
        state.PauseTiming();
        removeImported();
        state.ResumeTiming();
    }
    if (failed)
        state.SkipWithError(
            qPrintable(QStringLiteral("%1 imports failed: %2").arg(failed).arg(w->sink.last)));
    state.SetItemsProcessed(state.iterations() * kImportedFiles);
    QDir(folder).removeRecursively();
}

} // namespace
} // namespace quorvex

int main(int argc, char** argv)
{
    using namespace quorvex;
#ifdef QUORVEX_BENCH_REVIEW
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
#endif
    static const std::vector<Engine> list = bench::engines();
    // Wall-clock times: what the user waits for, fsync and server round trips included.
    for (const Engine& e : list) {
        const std::string n = e.name;
        benchmark::RegisterBenchmark(("BM_BeginsWithPerKeyPress/" + n).c_str(), beginsWith, &e)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_BeginsWithFullScan/" + n).c_str(), fullScan, &e)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_ExactLocate/" + n).c_str(), exactLocate, &e)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_SaveAndRestoreExam/" + n).c_str(), saveAndRestore, &e)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
#ifdef QUORVEX_BENCH_REVIEW
        benchmark::RegisterBenchmark(("BM_OpenExam/" + n).c_str(), openExam, &e)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
#endif
        benchmark::RegisterBenchmark(("BM_Import1000Files/" + n).c_str(), importFiles, &e)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(2);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
