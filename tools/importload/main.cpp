// quorvex-importload: a clinic's batch import on a shared PostgreSQL server under load. Many
// `quorvex-cli import` processes start together, each on one exam file of a new patient, several
// processes on each file (workstations importing the same folder); afterwards the database must
// hold each patient and each exam once, and no process may have failed.
//
//   source scripts/services/postgres.sh
//   build/bin/quorvex-importload --processes 120 --files 40
//
// The server is the one of QUORVEX_TEST_PG_HOST/PORT/USER/DB (or the options); the run makes a
// database of its own there and drops it at the end.

#include "capture/leadsamples.h"
#include "domain/exam.h"
#include "domain/examfields.h"
#include "format/examtexts.h"
#include "platform/databasesettings.h"
#include "platform/qt/sqldatabase.h"
#include "storage/examfile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace quorvex;

// Encodes each line as UTF-8 and flushes right away, so progress shows at once even when stdout is
// piped and not a terminal.
void say(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The exam file of new patient `n`, as another installation exports it.
QByteArray examFile(int n)
{
    using Field = domain::ExamFieldId;
    // The number n makes every field distinct per file. For n = 7 the name is "Paciente Carga
    // 007", the exam is "202500007", the CPF is "007.000.000-00" and the birth date is
    // "01/02/1947". Because 40 + n % 60 runs from 40 to 99, the year always has two digits after
    // "19".
    const std::pair<Field, QString> typed[] = {
        {Field::Nome, QStringLiteral("Paciente Carga %1").arg(n, 3, 10, QLatin1Char('0'))},
        {Field::Exame, QStringLiteral("2025%1").arg(n, 5, 10, QLatin1Char('0'))},
        {Field::CPF, QStringLiteral("%1.000.000-00").arg(n, 3, 10, QLatin1Char('0'))},
        {Field::Nascimento, QStringLiteral("01/02/19%1").arg(40 + n % 60)},
        {Field::Idade, QStringLiteral("50")},
        {Field::Peso, QStringLiteral("70")},
        {Field::Altura, QStringLiteral("170")},
        {Field::DataColeta, QStringLiteral("04/03/2025")},
        {Field::HoraColeta, QStringLiteral("09:15:42")},
    };
    // The exam gets its values through the same text setters an operator's typing goes through, so
    // the file reads as an ordinary export.
    domain::Exam e;
    for (const auto& [field, text] : typed)
        format::setFieldText(e, field, text);
    LeadSamples samples;
    // The buffer is reset before filling, so the ring starts empty and the loop below alone
    // decides its contents.
    samples.resetForAcquisition();
    // A full history ring, as a recording of eight seconds and more leaves it.
    for (int i = 0; i < LeadSamples::kHistorySize + 100; ++i)
        samples.storeHistory(std::uint8_t(n + i * 7));
    // Every call with the same n gives the same bytes. Each file therefore names one patient and
    // one exam, whichever process imports it.
    return buildExamFile(e, recordingOf(samples));
}

// Gives -1 when the query fails or returns no row. A failed count then can never equal the file
// count, and the final check fails.
qint64 countOf(SqlDatabase& db, const QString& sql)
{
    const SqlResult r = db.exec(sql);
    return r.ok && !r.rows.isEmpty() ? r.rows.first().value(0).toLongLong() : -1;
}

// QProcess is a QObject and cannot be copied or moved, so it is held by pointer inside a movable
// struct. The file stays beside it so a failure can be reported by name.
struct Run
{
    std::unique_ptr<QProcess> process;
    QString file;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Starts many quorvex-cli import processes together against a PostgreSQL server and "
                       "counts what they stored."));
    parser.addHelpOption();
    const QCommandLineOption processesOption(QStringLiteral("processes"),
                                             QStringLiteral("Import processes started together."),
                                             QStringLiteral("N"), QStringLiteral("120"));
    const QCommandLineOption filesOption(QStringLiteral("files"),
                                         QStringLiteral("Exam files, each of a new patient."),
                                         QStringLiteral("N"), QStringLiteral("40"));
    const QCommandLineOption cliOption(QStringLiteral("cli"), QStringLiteral("The quorvex-cli to run."),
                                       QStringLiteral("PATH"), QStringLiteral(QUORVEX_CLI_PATH));
    const QCommandLineOption hostOption(QStringLiteral("host"),
                                        QStringLiteral("Server host or socket folder."),
                                        QStringLiteral("HOST"), qEnvironmentVariable("QUORVEX_TEST_PG_HOST"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Server port."),
                                        QStringLiteral("PORT"), qEnvironmentVariable("QUORVEX_TEST_PG_PORT"));
    const QCommandLineOption userOption(QStringLiteral("user"), QStringLiteral("Server user."),
                                        QStringLiteral("USER"), qEnvironmentVariable("QUORVEX_TEST_PG_USER"));
    const QCommandLineOption dbOption(QStringLiteral("db"),
                                      QStringLiteral("A database to connect to while making the run's own."),
                                      QStringLiteral("NAME"), qEnvironmentVariable("QUORVEX_TEST_PG_DB"));
    parser.addOptions(
        {processesOption, filesOption, cliOption, hostOption, portOption, userOption, dbOption});
    parser.process(app);

    // A non-numeric value turns into 0 and is refused by the check below with exit code 2.
    const int processes = parser.value(processesOption).toInt();
    const int files = parser.value(filesOption).toInt();
    if (processes < 1 || files < 1 || parser.value(hostOption).isEmpty()) {
        say(QStringLiteral("quorvex-importload: give --processes, --files and a server (--host or "
                           "QUORVEX_TEST_PG_HOST; scripts/services/postgres.sh sets it)"));
        return 2;
    }

    // An empty port falls back to PostgreSQL's usual 5432. The database named here is only used to
    // connect while the run's own database is made.
    const DatabaseSettings server = DatabaseSettings::postgresServer(
        parser.value(hostOption),
        parser.value(portOption).isEmpty() ? 5432 : parser.value(portOption).toInt(), parser.value(dbOption),
        parser.value(userOption));
    SqlDatabase admin;
    QString message;
    if (!admin.open(server, &message)) {
        say(message);
        return 2;
    }
    // The process id goes into the name, so two runs against the same server make different
    // databases.
    const QString database = QStringLiteral("quorvex_load_%1").arg(QCoreApplication::applicationPid());
    if (!admin.exec(QStringLiteral("CREATE DATABASE %1").arg(database)).ok) {
        say(QStringLiteral("CREATE DATABASE: ") + admin.lastError());
        return 2;
    }
    // Every exit taken after the database exists calls this. FORCE ends connections that are still
    // open, so a leftover client cannot stop the drop.
    const auto dropDatabase = [&] {
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
    };

    // The companion reads its settings file beside itself: a copy of it with one that names the
    // run's database.
    QTemporaryDir dir;
    // The copy and the files written below all live in the temporary folder, which QTemporaryDir
    // removes when main returns.
    const QString cli = dir.filePath(QStringLiteral("quorvex-cli"));
    if (!dir.isValid() || !QFile::copy(parser.value(cliOption), cli)) {
        say(QStringLiteral("cannot copy %1 to %2").arg(parser.value(cliOption), dir.path()));
        dropDatabase();
        return 2;
    }
    {
        QFile ini(dir.filePath(QStringLiteral("quorvex.INI")));
        if (!ini.open(QIODevice::WriteOnly)) {
            say(QStringLiteral("cannot write the settings file: ") + ini.errorString());
            dropDatabase();
            return 2;
        }
        QTextStream out(&ini);
        // The settings point the CLI at the run's database, with the host, port and user taken
        // from the server settings above.
        out << "[Database]\nDriver=PostgreSQL\nHost=" << server.host << "\nPort=" << server.port
            << "\nName=" << database << "\nUser=" << server.user << "\n";
    }
    QStringList paths;
    for (int f = 0; f < files; ++f) {
        // Names are zero-padded, for example exame000.crv and exame039.crv, and file f holds
        // patient f.
        const QString path = dir.filePath(QStringLiteral("exame%1.crv").arg(f, 3, 10, QLatin1Char('0')));
        if (!saveExamFile(path, examFile(f))) {
            say(QStringLiteral("cannot write ") + path);
            dropDatabase();
            return 2;
        }
        paths.append(path);
    }

    // With 120 processes and 40 files the ratio printed is 3, so each file gets three concurrent
    // imports.
    say(QStringLiteral("%1 import processes on %2 exam files (%3 each), database %4")
            .arg(processes)
            .arg(files)
            .arg(double(processes) / files, 0, 'g', 3)
            .arg(database));
    QElapsedTimer clock;
    clock.start();
    std::vector<Run> runs;
    runs.reserve(std::size_t(processes));
    // Every process is started before any is waited on, so they all compete for the database at
    // once. p % files deals them out in turn: with 100 processes on 40 files, files 0 to 19 get
    // three and files 20 to 39 get two.
    for (int p = 0; p < processes; ++p) {
        Run run{std::make_unique<QProcess>(), paths[p % files]};
        run.process->setWorkingDirectory(dir.path());
        run.process->start(cli, {QStringLiteral("import"), run.file});
        runs.push_back(std::move(run));
    }
    int failed = 0;
    int stored = 0;
    int notStored = 0;
    int lockTimeouts = 0;
    int waited = 0;
    QStringList reasons;
    for (Run& run : runs) {
        QProcess& p = *run.process;
        // There is no timeout. Waiting in start order only sets the order of collection, since all
        // processes already run.
        p.waitForFinished(-1);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // The two patterns do not overlap: in ": not stored\n" the word "stored" follows "not ",
        // not ": ", so a line is counted only once.
        stored += int(out.count(QStringLiteral(": stored\n")));
        notStored += int(out.count(QStringLiteral(": not stored\n")));
        // A process may report both phrases, yet it is counted once for lock timeouts.
        if (err.contains(QStringLiteral("lock timeout")) || err.contains(QStringLiteral("55P03")))
            ++lockTimeouts;
        // Counts processes whose stderr carries this waiting message, shown in the summary as
        // having waited their turn.
        if (err.contains(QStringLiteral("Aguardando")))
            ++waited;
        // A crash or any nonzero exit code counts as a failure. Only the first five reasons are
        // kept for the report.
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            ++failed;
            if (reasons.size() < 5)
                reasons.append(QFileInfo(run.file).fileName() + QStringLiteral(": ") + err.trimmed());
        }
    }
    // Covers the time from the first start to the last process collected.
    const double seconds = double(clock.elapsed()) / 1000.0;

    // Same server, user and port, but pointed at the run's own database, where the imports wrote.
    DatabaseSettings loadDb = server;
    loadDb.name = database;
    SqlDatabase check;
    qint64 patients = -1;
    qint64 exams = -1;
    qint64 unpaired = -1;
    if (check.open(loadDb, &message)) {
        // With every import done, each of the files should give exactly one row in each table.
        patients = countOf(check, QStringLiteral("SELECT count(*) FROM \"Cadastro\""));
        exams = countOf(check, QStringLiteral("SELECT count(*) FROM \"Paciente\""));
        // Patients without exactly one exam of their own.
        unpaired = countOf(check, QStringLiteral("SELECT count(*) FROM \"Cadastro\" c WHERE (SELECT count(*) "
                                                 "FROM \"Paciente\" p WHERE p.\"idPaciente\" = "
                                                 "c.\"idPaciente\") <> 1"));
        // Closes this connection before the drop; FORCE would otherwise end it anyway.
        check.close();
    } else {
        say(message);
    }
    // Dropped before the report is printed, so the database is removed whether or not the counts
    // came out right.
    dropDatabase();

    say(QStringLiteral("processes             %1").arg(processes));
    say(QStringLiteral("files x processes     %1 x %2").arg(files).arg(double(processes) / files, 0, 'g', 3));
    // A value of -1 here means the count could not be read.
    say(QStringLiteral("patients stored       %1 of %2").arg(patients).arg(files));
    say(QStringLiteral("exams stored          %1 of %2").arg(exams).arg(files));
    say(QStringLiteral("patients without one exam of their own  %1").arg(unpaired));
    say(QStringLiteral("imports 'stored'      %1; 'not stored' %2").arg(stored).arg(notStored));
    say(QStringLiteral("failed processes      %1 (lock timeout in %2; waited their turn: %3)")
            .arg(failed)
            .arg(lockTimeouts)
            .arg(waited));
    say(QStringLiteral("time                  %1 s").arg(seconds, 0, 'f', 1));
    for (const QString& r : reasons)
        say(QStringLiteral("  ") + r);
    // Success needs no failed process, exactly one patient and one exam per file, and no patient
    // without its single exam. Any shortfall gives 1, apart from the 2 used for setup errors.
    return failed == 0 && patients == files && exams == files && unpaired == 0 ? 0 : 1;
}
