// The database with a clinic's worth of rows: 100 000 patients and 1 000 000 exams, on SQLite and
// (when QUORVEX_TEST_PG_HOST/PORT/USER/DB name a server, e.g. after sourcing
// scripts/services/postgres.sh) on PostgreSQL.
//
// The generated exam rows carry clinical texts and measured values but no recording (a 40 KB
// recording each would make 40 GB); the exam saved and restored, and the 1 000 imported exam
// files, carry a full 40000-byte recording. The SQLite file is generated once and kept in
// /tmp/quorvex-bench/ (the PostgreSQL rows in schema quorvex_bench) for later runs.

#include "capture/leadsamples.h"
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

constexpr int kPatients = 100000;
constexpr int kExamsPerPatient = 10;
constexpr int kImportedFiles = 1000;

class YesSink : public MessageSink
{
public:
    void show(const QString& text) override { last = text; }
    bool confirm(const QString&, const QString&) override { return true; }
    QString last;
};

struct Engine
{
    const char* name;
    DatabaseSettings settings;
};

std::vector<Engine> engines()
{
    std::vector<Engine> list;
    QDir().mkpath(QStringLiteral("/tmp/quorvex-bench"));
    list.push_back(
        {"SQLite", DatabaseSettings::sqliteFile(QStringLiteral("/tmp/quorvex-bench/Quorvex-bench.db"),
                                                DatabaseSettings::OpenMode::CreateIfMissing)});
    const QString host = qEnvironmentVariable("QUORVEX_TEST_PG_HOST");
    if (!host.isEmpty()) {
        DatabaseSettings pg;
        pg.postgres = true;
        pg.host = host;
        pg.port = qEnvironmentVariableIntValue("QUORVEX_TEST_PG_PORT");
        pg.user = qEnvironmentVariable("QUORVEX_TEST_PG_USER");
        pg.name = qEnvironmentVariable("QUORVEX_TEST_PG_DB");
        SqlDatabase admin;
        if (admin.open(pg, nullptr) &&
            admin.exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS quorvex_bench")).ok) {
            pg.options = QStringLiteral("options='-c search_path=quorvex_bench'");
            list.push_back({"PostgreSQL", pg});
        }
    }
    return list;
}

qint64 scalar(Database& db, const QString& sql)
{
    const SqlResult r = db.exec(sql);
    return r.ok && !r.rows.isEmpty() ? r.rows.first().value(0).toLongLong() : -1;
}

bool run(Database& db, const QString& sql, const QVariantList& values = {})
{
    if (db.exec(sql, values).ok)
        return true;
    std::fprintf(stderr, "%s\n  %s\n", qPrintable(sql), qPrintable(db.lastError()));
    return false;
}

// Names from three small word lists, combined in the database: 50 x 50 x 40 = 100 000 patients,
// ten exams each, in one transaction.
bool generate(Database& db)
{
    if (scalar(db, QStringLiteral("SELECT count(*) FROM \"Cadastro\"")) >= kPatients &&
        scalar(db, QStringLiteral("SELECT count(*) FROM \"Paciente\"")) >=
            qint64(kPatients) * kExamsPerPatient)
        return true;
    std::fprintf(stderr, "generating %d patients and %d exams...\n", kPatients, kPatients * kExamsPerPatient);
    const bool pg = db.engine() == Database::Engine::Postgres;
    const QStringList first = QStringLiteral("Ana Antônio Beatriz Bruno Carla Carlos Cecília Daniel Débora "
                                             "Eduardo Elisa Fábio Fernanda Gabriel Gabriela "
                                             "Heitor Helena Igor Isabel João Joana José Júlia Kátia Lucas "
                                             "Luíza Marcos Maria Mateus Natália Nuno Olga "
                                             "Otávio Paula Pedro Quitéria Rafael Renata Samuel Sofia Tiago "
                                             "Tânia Ulisses Vera Vítor Wagner Yara Yuri "
                                             "Zeca Zilda")
                                  .split(QLatin1Char(' '));
    const QStringList middle =
        QStringLiteral(
            "Alves Barros Campos Dias Esteves Farias Gomes Honorato Inácio Jardim Lima Matos Nunes Oliveira "
            "Pires "
            "Queiroz Ramos Santos Teixeira Uchôa Vieira Xavier Andrade Bastos Cardoso Duarte Freitas Garcia "
            "Lopes "
            "Machado Nogueira Pereira Rocha Siqueira Torres Vasconcelos Brito Coelho Moura Prado Reis Sales "
            "Aguiar Bento Cunha Dantas Fontes Guedes Leal Moreira")
            .split(QLatin1Char(' '));
    const QStringList last = QStringLiteral("Silva Souza Costa Ferreira Rodrigues Almeida Nascimento "
                                            "Carvalho Araújo Ribeiro Martins Rocha Mendes "
                                            "Barbosa Cavalcanti Monteiro Moraes Correia Castro Fonseca Pinto "
                                            "Soares Batista Medeiros Azevedo Cardoso "
                                            "Teles Vaz Neves Brandão Peixoto Rezende Sampaio Tavares Morais "
                                            "Macedo Galvão Paiva Porto Lacerda")
                                 .split(QLatin1Char(' '));
    if (first.size() * middle.size() * last.size() != kPatients)
        return false;
    if (!db.begin())
        return false;
    bool ok = run(db, QStringLiteral("DELETE FROM \"Paciente\"")) &&
              run(db, QStringLiteral("DELETE FROM \"Cadastro\""));
    for (const char* t : {"w1", "w2", "w3", "ten"}) {
        ok = ok && run(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(t))) &&
             run(db, QStringLiteral("CREATE TABLE %1 (i integer, w varchar(40))").arg(QLatin1String(t)));
    }
    const QStringList* lists[] = {&first, &middle, &last};
    for (int l = 0; l < 3 && ok; ++l) {
        for (int i = 0; i < lists[l]->size() && ok; ++i)
            ok = run(db, QStringLiteral("INSERT INTO w%1 VALUES (?, ?)").arg(l + 1), {i, lists[l]->at(i)});
    }
    for (int i = 0; i < kExamsPerPatient && ok; ++i)
        ok = run(db, QStringLiteral("INSERT INTO ten VALUES (?, ?)"), {i, QString::number(2015 + i)});
    // Rows are inserted out of name order, as a registry fills over the years.
    ok = ok &&
         run(db,
             QStringLiteral(
                 "INSERT INTO \"Cadastro\" (\"Nome\", \"Sexo\", \"Nascimento\", \"CPF\", \"Endereço\") "
                 "SELECT w1.w || ' ' || w2.w || ' ' || w3.w, CASE WHEN w1.i % 2 = 0 THEN 'Fem.' ELSE 'Masc.' "
                 "END, %1, "
                 "'123.456.789-' || (w1.i + w3.i), 'Rua ' || w2.w || ', ' || (w1.i * 40 + w3.i) "
                 "FROM w3, w1, w2 ORDER BY w3.i, w1.i, w2.i")
                 .arg(pg ? QStringLiteral("date '1940-01-01' + (w1.i * 321 + w3.i * 17)")
                         : QStringLiteral("date('1940-01-01', '+' || (w1.i * 321 + w3.i * 17) || ' days')")));
    const QString number = pg ? QStringLiteral("ten.w || lpad((c.\"idPaciente\" % 100000)::text, 5, '0')")
                              : QStringLiteral("ten.w || substr('0000' || (c.\"idPaciente\" % 100000), -5)");
    ok = ok &&
         run(db,
             QStringLiteral(
                 "INSERT INTO \"Paciente\" (\"idPaciente\", \"Exame\", \"Idade\", \"Peso\", \"Altura\", "
                 "\"Sistolica\", "
                 "\"Diastolica\", \"Dados\", \"MedSol\", \"CRMSol\", \"DataColeta\", \"HoraColeta\", "
                 "\"NomeColeta\", \"P\", "
                 "\"PRi\", \"QRS\", \"QT\", \"QTc\", \"FC\", \"RR\", \"STD1\", \"STD2\", \"Ponto0\", "
                 "\"Ponto1\", \"PontoY0\", "
                 "\"Ganho\", \"Filtro\") "
                 "SELECT c.\"idPaciente\", %1, '' || (20 + c.\"idPaciente\" % 70), '70', '170', '120', '80', "
                 "'Paciente assintomático, exame de rotina.', 'Dr. Requisitante', '12345', %2, %3, "
                 "'Técnico', '100 ms', "
                 "'160 ms', '90 ms', '380 ms', '410 ms', '72 bpm', '833 ms', '+0.10', '-0.05', 120 + ten.i, "
                 "180, 300, 1, 0 "
                 "FROM \"Cadastro\" c, ten")
                 .arg(number,
                      pg ? QStringLiteral("date '2015-01-01' + ten.i * 300")
                         : QStringLiteral("date('2015-01-01', '+' || (ten.i * 300) || ' days')"),
                      pg ? QStringLiteral("time '08:30:00'") : QStringLiteral("'08:30:00'")));
    for (const char* t : {"w1", "w2", "w3", "ten"})
        ok = ok && run(db, QStringLiteral("DROP TABLE %1").arg(QLatin1String(t)));
    if (!ok) {
        db.rollback();
        return false;
    }
    if (!db.commit())
        return false;
    if (pg)
        run(db, QStringLiteral("ANALYZE"));
    else
        run(db, QStringLiteral("ANALYZE"));
    return true;
}

std::unique_ptr<DataModule> openGenerated(const Engine& engine)
{
    QString message;
    auto opened = DataModule::open(SqlDatabase::connect(engine.settings, &message));
    if (!opened) {
        std::fprintf(stderr, "%s\n", qPrintable(message.isEmpty() ? storageMessage(opened) : message));
        return nullptr;
    }
    std::unique_ptr<DataModule> module = std::move(opened.value());
    if (!generate(module->database()))
        return nullptr;
    return module;
}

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
            const ResultOf<int, StorageFailure> read =
                readExamFile(path, w->exam, w->measurement.points, w->samples);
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
    static const std::vector<Engine> list = engines();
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
