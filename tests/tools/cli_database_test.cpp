#include "acquisition/framedecoder.h"
#include "capture/leadsamples.h"
#include "frames.h"
#include "measurement/computations.h"
#include "measurement/measurementset.h"
#include "platform/databasesettings.h"
#include "platform/qt/sqldatabase.h"
#include "storage/cp1252.h"
#include "storage/databaseschema.h"
#include "storage/datamodule.h"
#include "storage/examchecksum.h"
#include "storage/examdata.h"
#include "storage/examfile.h"
#include "storage/tableschema.h"
#include "support/clirun.h"
#include "support/examfilesamples.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quorvex {
namespace {

using testing::CliRun;
using testing::runCli;

mode_t fileMode(const QString& path)
{
    struct stat st
    {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

// An exam file of a patient, as another installation would export it.
QByteArray examFile(const QString& name, const QString& number,
                    const QString& birth = QStringLiteral("01/02/1960"))
{
    ExamData e;
    e.Nome = name;
    e.Exame = number;
    e.Nascimento = birth;
    e.Idade = QStringLiteral("64");
    e.Peso = QStringLiteral("70");
    e.Altura = QStringLiteral("165");
    e.DataColeta = QStringLiteral("04/03/2024");
    e.HoraColeta = QStringLiteral("09:15:42");
    LeadSamples samples;
    samples.resetForAcquisition();
    for (int i = 0; i < 300; ++i)
        samples.storeHistory(std::uint8_t(number.size() + i));
    return buildExamFile(e, PointTable(), samples);
}

// The exam file with a piece of its header replaced, as another writer could make it (a text longer
// than its field, say); the checksums are made again.
QByteArray edited(const QByteArray& file, const QByteArray& from, const QByteArray& to)
{
    const qsizetype second = file.indexOf('\n') + 1;
    const qsizetype start = file.indexOf('\n', second) + 1;
    const int headerLength = file.left(second).split(';').at(1).toInt();
    QByteArray header = file.mid(start, headerLength);
    EXPECT_TRUE(header.contains(from));
    header.replace(from, to);
    const std::int32_t sum = examChecksum(-1, reinterpret_cast<const std::uint8_t*>(header.constData()),
                                          std::uint32_t(header.size()));
    return "[CRC];" + QByteArray::number(header.size()) + ';' + QByteArray::number(sum) + ";\n" +
           file.mid(second, start - second) + header + file.mid(start + headerLength);
}

// A database file in a temporary folder, made as the program makes it.
class CliDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_dir.isValid());
        m_database = m_dir.filePath(QStringLiteral("Quorvex.db"));
        QString message;
        const auto opened = DataModule::open(SqlDatabase::connect(
            DatabaseSettings::sqliteFile(m_database, DatabaseSettings::OpenMode::CreateIfMissing), &message));
        ASSERT_TRUE(opened) << message.toStdString() << storageMessage(opened).toStdString();
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        return testing::writeFile(m_dir, name, bytes);
    }

    qint64 count(const char* sql)
    {
        SqlDatabase db;
        QString message;
        if (!db.open(DatabaseSettings::sqliteFile(m_database, DatabaseSettings::OpenMode::MustExist),
                     &message)) {
            ADD_FAILURE() << message.toStdString();
            return -1;
        }
        const SqlResult r = db.exec(QString::fromUtf8(sql));
        return r.ok && !r.rows.isEmpty() ? r.rows.first().value(0).toLongLong() : -1;
    }
    qint64 patients() { return count("SELECT count(*) FROM \"Cadastro\""); }
    qint64 exams() { return count("SELECT count(*) FROM \"Paciente\""); }

    CliRun import(const QStringList& files, const QStringList& options = {})
    {
        return runCli(QStringList{QStringLiteral("import")} + options +
                      QStringList{QStringLiteral("--database"), m_database} + files);
    }

    QTemporaryDir m_dir;
    QString m_database;
};

// Workstations of a clinic importing the same exam files at once: one patient and one exam each.
TEST_F(CliDatabaseTest, ConcurrentImportsOfTheSameFilesFileEachOnce)
{
    constexpr int kProcesses = 10;
    constexpr int kFiles = 8;
    QStringList files;
    for (int f = 0; f < kFiles; ++f)
        files.append(write(QStringLiteral("exame%1.crv").arg(f),
                           examFile(QStringLiteral("Paciente %1").arg(f),
                                    QStringLiteral("2024%1").arg(f, 5, 10, QLatin1Char('0')))));
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int p = 0; p < kProcesses; ++p) {
        QStringList order = files.mid(p % kFiles) + files.mid(0, p % kFiles);
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral(QUORVEX_CLI_PATH),
                       QStringList{QStringLiteral("import"),
                                   p % 2 ? QStringLiteral("--yes") : QStringLiteral("--no"),
                                   QStringLiteral("--database"), m_database} +
                           order);
        processes.push_back(std::move(process));
    }
    for (auto& process : processes) {
        ASSERT_TRUE(process->waitForFinished(60000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }
    EXPECT_EQ(patients(), kFiles);
    EXPECT_EQ(exams(), kFiles);
    EXPECT_EQ(count("SELECT count(DISTINCT \"Exame\") FROM \"Paciente\""), kFiles);
    EXPECT_EQ(
        count("SELECT count(*) FROM \"Cadastro\" c WHERE NOT EXISTS (SELECT 1 FROM \"Paciente\" p WHERE "
              "p.\"idPaciente\" = c.\"idPaciente\")"),
        0);
}

TEST_F(CliDatabaseTest, FailedImportSaysWhyAndExitsNonZero)
{
    const struct
    {
        const char* what;
        QByteArray file;
        const char* reason;
    } cases[] = {
        {"impossible birth date",
         examFile(QStringLiteral("Ana Lima"), QStringLiteral("202400001"), QStringLiteral("31/02/1960")),
         "Nascimento"},
        {"patient named (null)", examFile(QString(), QStringLiteral("202400001")), "sem nome do paciente"},
        {"null character in the name",
         examFile(QStringLiteral("Ana") + QChar(0) + QStringLiteral("Lima"), QStringLiteral("202400001")),
         "caractere nulo"},
    };
    for (const auto& c : cases) {
        const QString path = write(QStringLiteral("exame.crv"), c.file);
        const CliRun run = import({path});
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_EQ(run.out, (path + QStringLiteral(": not stored\n")).toUtf8()) << c.what;
        EXPECT_TRUE(QString::fromUtf8(run.err).contains(QString::fromUtf8(c.reason)))
            << c.what << ": " << run.err.toStdString();
    }
    EXPECT_EQ(patients(), 0);
    EXPECT_EQ(exams(), 0);

    if (geteuid() == 0)
        return; // root writes to a read-only file
    const QString path =
        write(QStringLiteral("exame.crv"), examFile(QStringLiteral("Ana Lima"), QStringLiteral("202400001")));
    ASSERT_TRUE(QFile::setPermissions(m_database, QFile::ReadOwner));
    const CliRun run = import({path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, (path + QStringLiteral(": not stored\n")).toUtf8());
    EXPECT_TRUE(run.err.contains("Erro Banco de dados : Tabela Grava Exame\n")) << run.err.toStdString();
}

// Two long names that differ only past the 50th character are never one patient: both files are
// refused. A long text that does not tell whose exam it is, is cut, and the import says so.
TEST_F(CliDatabaseTest, ANameLongerThanItsFieldIsRefusedAndOtherLongTextsAreCutAndTold)
{
    const QByteArray placeholder = examFile(QStringLiteral("Nome Provisorio"), QStringLiteral("202400001"));
    QStringList refused;
    for (const char* last : {" Filho", " Neto"}) {
        const QByteArray name =
            toCp1252(QStringLiteral("Maria Aparecida da Conceição dos Santos Oliveira Costa") +
                     QString::fromUtf8(last));
        refused.append(write(QStringLiteral("longo%1.crv").arg(refused.size()),
                             edited(placeholder, ";Nome Provisorio;", ';' + name + ';')));
    }
    const CliRun run = import(refused);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString(); // neither file was read
    EXPECT_EQ(run.err.count("Arquivo com problema , texto maior que o campo: Nome com "), 2)
        << run.err.toStdString();
    EXPECT_EQ(patients(), 0);

    const QString cut = write(QStringLiteral("medicamentos.crv"),
                              edited(examFile(QStringLiteral("Ana Lima"), QStringLiteral("202400002")),
                                     "[MEDICAMENTOS](null)", "[MEDICAMENTOS]" + QByteArray(300, 'm')));
    const CliRun kept = import({cut});
    EXPECT_EQ(kept.exitCode, 0) << kept.err.toStdString();
    EXPECT_EQ(kept.out, (cut + QStringLiteral(": stored\n")).toUtf8());
    EXPECT_TRUE(QString::fromUtf8(kept.err).contains(QStringLiteral(
        "Texto maior que o campo, cortado: Medicamentos (300 caracteres, mantidos os primeiros 250)")))
        << kept.err.toStdString();
}

// A namesake born 28 years later is another person: he gets his own registration, and his exam is
// exported as his.
TEST_F(CliDatabaseTest, ANamesakeWithAnotherBirthDateIsFiledAsANewPatientAndExportedAsHimself)
{
    const QString first =
        write(QStringLiteral("a.crv"), examFile(QStringLiteral("Ana Lima"), QStringLiteral("202400001"),
                                                QStringLiteral("01/02/1960")));
    const QString second =
        write(QStringLiteral("b.crv"), examFile(QStringLiteral("Ana Lima"), QStringLiteral("202400002"),
                                                QStringLiteral("01/02/1988")));
    const CliRun run = import({first, second});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(run.err).contains(
        second + QStringLiteral(": Homônimo: outro CPF ou data de nascimento; novo cadastro")))
        << run.err.toStdString();
    EXPECT_EQ(patients(), 2);
    EXPECT_EQ(count("SELECT count(DISTINCT \"idPaciente\") FROM \"Paciente\""), 2);

    // An exam found by the name is the one namesake's who has it.
    const auto exported = [&](const QString& number, const QString& out) {
        return runCli({QStringLiteral("export"), QStringLiteral("--database"), m_database,
                       QStringLiteral("--patient"), QStringLiteral("Ana Lima"), number, out});
    };
    const QString out = m_dir.filePath(QStringLiteral("exportado.crv"));
    const CliRun his = exported(QStringLiteral("202400002"), out);
    ASSERT_EQ(his.exitCode, 0) << his.err.toStdString();
    ExamData back;
    PointTable points;
    LeadSamples samples;
    ASSERT_TRUE(readExamFile(out, back, points, samples));
    EXPECT_EQ(back.Nascimento.text(), QStringLiteral("01/02/1988"));
    // When both have an exam of that number, none is taken.
    const QString twice =
        write(QStringLiteral("c.crv"), examFile(QStringLiteral("Ana Lima"), QStringLiteral("202400002"),
                                                QStringLiteral("01/02/1960")));
    ASSERT_EQ(import({twice}).exitCode, 0);
    const CliRun undecided =
        exported(QStringLiteral("202400002"), m_dir.filePath(QStringLiteral("outro.crv")));
    EXPECT_EQ(undecided.exitCode, 1);
    EXPECT_TRUE(undecided.err.contains("2 patients named Ana Lima have an exam 202400002"))
        << undecided.err.toStdString();
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("outro.crv"))));
}

TEST_F(CliDatabaseTest, RepeatedExamsOfAnEarlierVersionAreReportedAndKept)
{
    {
        SqlDatabase db;
        QString message;
        ASSERT_TRUE(db.open(DatabaseSettings::sqliteFile(m_database, DatabaseSettings::OpenMode::MustExist),
                            &message));
        ASSERT_TRUE(
            db.exec(QStringLiteral("DROP INDEX %1").arg(quotedName(DatabaseSchema::uniqueExamIndexName())))
                .ok);
        ASSERT_TRUE(
            db.exec(QStringLiteral("INSERT INTO \"Cadastro\" (\"Nome\") VALUES (?)"), {QStringLiteral("Ana")})
                .ok);
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(
                db.exec(QStringLiteral("INSERT INTO \"Paciente\" (\"idPaciente\", \"Exame\") VALUES (?, ?)"),
                        {1, QStringLiteral("202400001")})
                    .ok);
    }
    const QString file =
        write(QStringLiteral("exame.crv"), examFile(QStringLiteral("Bia"), QStringLiteral("202400002")));
    const CliRun run = import({file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Aviso: exames repetidos")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("paciente 1 (Ana), exame \"202400001\": 2 registros"))
        << run.err.toStdString();
    EXPECT_EQ(exams(), 3);
}

TEST_F(CliDatabaseTest, MissingDatabaseIsMadeOnlyWhenAskedFor)
{
    const QString file =
        write(QStringLiteral("exame.crv"), examFile(QStringLiteral("Ana Lima"), QStringLiteral("202400001")));
    const QString typo = m_dir.filePath(QStringLiteral("clinca/Quorvex.db"));
    const QStringList args{QStringLiteral("import"), QStringLiteral("--database"), typo, file};
    const CliRun refused = runCli(args);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("arquivo não encontrado")) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains("--create")) << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("clinca"))));

    const CliRun created = runCli(QStringList{QStringLiteral("import"), QStringLiteral("--create"),
                                              QStringLiteral("--database"), typo, file});
    EXPECT_EQ(created.exitCode, 0) << created.err.toStdString();
    EXPECT_EQ(created.out, (file + QStringLiteral(": stored\n")).toUtf8());
    EXPECT_EQ(fileMode(m_dir.filePath(QStringLiteral("clinca"))), mode_t(0700));
    EXPECT_EQ(fileMode(typo), mode_t(0600));
}

TEST_F(CliDatabaseTest, TheLastOfYesAndNoAnswersTheResaveQuestion)
{
    const QString file =
        write(QStringLiteral("exame.crv"), examFile(QStringLiteral("Ana Lima"), QStringLiteral("202400001")));
    ASSERT_EQ(import({file}).exitCode, 0);
    const struct
    {
        QStringList options;
        const char* out;
        const char* answer;
    } cases[] = {
        {{}, ": not stored\n", "[não]"},
        {{QStringLiteral("--yes"), QStringLiteral("--no")}, ": not stored\n", "[não]"},
        {{QStringLiteral("--no"), QStringLiteral("--yes")}, ": stored\n", "[sim]"},
    };
    for (const auto& c : cases) {
        const CliRun run = import({file}, c.options);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, (file + QString::fromUtf8(c.out)).toUtf8());
        EXPECT_TRUE(run.err.contains(c.answer)) << run.err.toStdString();
    }
    EXPECT_EQ(exams(), 1);
}

TEST_F(CliDatabaseTest, ExportThatCannotWriteKeepsThePreviousFileAndSaysWhy)
{
    const QString file =
        write(QStringLiteral("exame.crv"), examFile(QStringLiteral("Ana Lima"), QStringLiteral("202400001")));
    ASSERT_EQ(import({file}).exitCode, 0);
    const QStringList exportArgs{
        QStringLiteral("export"),    QStringLiteral("--database"), m_database,
        QStringLiteral("--patient"), QStringLiteral("Ana Lima"),   QStringLiteral("202400001")};

    const QString out = m_dir.filePath(QStringLiteral("saida/exportado.crv"));
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("saida"))));
    const CliRun written = runCli(exportArgs + QStringList{out});
    ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    EXPECT_EQ(fileMode(out), mode_t(0600));
    QFile previous(out);
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    const QByteArray before = previous.readAll();
    previous.close();

    // A disk that fills up half way: files may grow to 36 KiB, enough for the database's shared
    // memory file but not for the exam file.
    QProcess limited;
    limited.start(QStringLiteral("/bin/sh"),
                  QStringList{QStringLiteral("-c"),
                              QStringLiteral("trap '' XFSZ; ulimit -f 72; exec \"$0\" \"$@\""),
                              QStringLiteral(QUORVEX_CLI_PATH)} +
                      exportArgs + QStringList{out});
    ASSERT_TRUE(limited.waitForFinished(60000));
    const QByteArray err = limited.readAllStandardError();
    EXPECT_EQ(limited.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.startsWith(("cannot write " + out + QStringLiteral(": ")).toUtf8())) << err.toStdString();
    EXPECT_FALSE(err.contains("Unknown error")) << err.toStdString();
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    EXPECT_EQ(previous.readAll(), before);
    EXPECT_EQ(QDir(m_dir.filePath(QStringLiteral("saida"))).entryList(QDir::Files),
              QStringList{QStringLiteral("exportado.crv")});

    if (geteuid() == 0)
        return; // root writes into any folder
    ASSERT_TRUE(
        QFile::setPermissions(m_dir.filePath(QStringLiteral("saida")), QFile::ReadOwner | QFile::ExeOwner));
    const CliRun denied = runCli(exportArgs + QStringList{out});
    QFile::setPermissions(m_dir.filePath(QStringLiteral("saida")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(denied.exitCode, 1);
    EXPECT_TRUE(denied.err.contains("Permission denied")) << denied.err.toStdString();
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    EXPECT_EQ(previous.readAll(), before);
}

// The exported value cells are what a restore of the exam shows: the amplitude table measured
// again from the points when the start of the P wave is marked, nothing otherwise.
TEST_F(CliDatabaseTest, ExportMeasuresTheAmplitudesAsTheRestoreDoes)
{
    std::vector<std::uint8_t> stream;
    for (int i = 0; i < 300; ++i) {
        testing::FrameSpec f;
        f.samples.fill(500);
        if (i == 150)
            f.samples[Lead::D1] = f.samples[Lead::aVF] = 700;
        testing::appendFrame(stream, f, FrameVariant::Colon);
    }
    PointTable marked;
    marked.x(PointTable::PStart) = 100;
    marked.x(PointTable::PEnd) = 124;
    marked.x(PointTable::QrsStart) = 140;
    marked.x(PointTable::QrsEnd) = 164;
    marked.x(PointTable::TStart) = 200;
    marked.x(PointTable::TEnd) = 240;
    marked.x(PointTable::BaselineD1) = 50; // the baseline clicks' y values stay 0
    PointTable withoutPStart = marked;
    withoutPStart.x(PointTable::PStart) = 0;

    const struct
    {
        const char* what;
        PointTable points;
        bool measured;
    } cases[] = {{"P start marked", marked, true}, {"P start not marked", withoutPStart, false}};
    int n = 0;
    for (const auto& c : cases) {
        const QString number = QStringLiteral("20240000%1").arg(++n);
        ExamData exam;
        exam.Nome = QStringLiteral("Ana Lima");
        exam.Exame = number;
        exam.HoraColeta = QStringLiteral("09:15:42");
        for (int k = 0; k < kLeadCount; ++k)
            exam.TabelaValores[4][std::size_t(k)] = QStringLiteral("+0.10");
        for (int i = 0; i < 12; ++i)
            exam.TabelaValores[5][std::size_t(i)] = QStringLiteral("%1 ms").arg(100 + i);
        LeadSamples samples;
        samples.resetForAcquisition();
        samples.storeHistory(stream.data(), stream.size());
        const QString file =
            write(QStringLiteral("exame%1.crv").arg(n), buildExamFile(exam, c.points, samples));
        ASSERT_EQ(import({file}).exitCode, 0) << c.what;

        const QString out = m_dir.filePath(QStringLiteral("exportado%1.crv").arg(n));
        const CliRun run = runCli({QStringLiteral("export"), QStringLiteral("--database"), m_database,
                                   QStringLiteral("--patient"), QStringLiteral("Ana Lima"), number, out});
        ASSERT_EQ(run.exitCode, 0) << c.what << ": " << run.err.toStdString();
        ExamData exported;
        PointTable points;
        LeadSamples read;
        ASSERT_TRUE(readExamFile(out, exported, points, read)) << c.what;

        // What the restore computes from the same recording and points.
        MeasurementSet expected;
        expected.points = c.points;
        LeadSamples decoded;
        DeviceStatus status;
        FrameDecoder decoder(decoded, status);
        decoded.setDecoder(&decoder);
        decoded.resetForAcquisition();
        decoded.storeHistory(stream.data(), stream.size());
        decoded.rebuildFromHistory();
        computeAmplitudeTable(expected, decoded);
        for (int r = 0; r < kAmplitudeRows; ++r)
            for (int k = 0; k < kLeadCount; ++k)
                EXPECT_EQ(exported.TabelaValores[std::size_t(r)][std::size_t(k)].text(),
                          c.measured ? trimmedText(expected.amplitudes[std::size_t(r)][std::size_t(k)])
                                     : QString())
                    << c.what << " row " << r << " lead " << k;
        EXPECT_EQ(exported.TabelaValores[1][leadIndex(Lead::D1)].text(),
                  c.measured ? QStringLiteral("+20.00") : QString())
            << c.what;
        EXPECT_EQ(exported.TabelaValores[4][0].text(), c.measured ? QStringLiteral("+0.10") : QString())
            << c.what;
        EXPECT_EQ(exported.TabelaValores[5][0].text(), c.measured ? QStringLiteral("100 ms") : QString())
            << c.what;
    }
}

} // namespace
} // namespace quorvex
