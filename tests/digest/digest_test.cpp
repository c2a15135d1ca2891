// Byte identity of what the program writes and shows, on a fixed set of exams: the exam files it
// writes back, the rows it stores and the schema it creates (SQLite, and PostgreSQL when the test
// server is up), the report pages, the standard exports, pictures of its windows and the
// command-line companion's outputs. Each is kept as a named SHA-256 in
// tests/data/digest/digests.txt.
//
// A change that only reorganises the code changes no digest. When a digest differs, the test names
// it and writes what was made to $QUORVEX_DIGEST_OUT (by default <build>/digest-actual/<engine>/),
// to be compared with what the code before the change makes. A change of behaviour that is meant
// is recorded by the lead alone, with QUORVEX_DIGEST_RECORD=1 on both engines, and the commit says
// which digests changed and why.
//
// The flow runs through the program's real windows, as a user would: the exam files imported
// through "Importar dados" and written again at once ("Salvar"), each one written from the database
// through "Exportar dados", reports printed from the registry, one exam viewed and one measured and
// saved. Time stands still at 2026-03-10 09:30:00 UTC.
#include "app/core/examfiletransfer.h"
#include "app/mainwindow.h"
#include "app/programwindows.h"
#include "fakes/fakeserialdevicelist.h"
#include "fakes/fakeserialport.h"
#include "platform/qt/qtpdfrenderer.h"
#include "support/clinicharness.h"
#include "support/clirun.h"
#include "support/loginwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>

namespace quorvex {
namespace {

using testing::click;
using testing::Clinic;
using testing::handle;
using testing::in;

enum class Engine
{
    Sqlite,
    Postgres
};

QString engineKey(Engine e)
{
    return e == Engine::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("postgresql");
}

// The exams, in the order they are imported.
const char* const kExams[] = {"adult-complete", "sparse",         "capacities",
                              "odd-texts",      "same-patient-2", "homonym"};

struct ExamNumber
{
    const char* exam;
    const char* number;
};
const ExamNumber kNumbers[] = {{"adult-complete", "202600101"}, {"sparse", "202600102"},
                               {"capacities", "202600103"},     {"odd-texts", "202600104"},
                               {"same-patient-2", "202600105"}, {"homonym", "202600106"}};

QString numberOf(const QString& exam)
{
    for (const ExamNumber& n : kNumbers)
        if (exam == QLatin1String(n.exam))
            return QString::fromLatin1(n.number);
    return {};
}

// The report pages printed from the registry: exam, landscape, amplitude table.
struct Print
{
    const char* exam;
    bool landscape;
    bool amplitudes;
};
const Print kPrints[] = {
    {"adult-complete", false, false}, {"adult-complete", false, true},  {"adult-complete", true, false},
    {"adult-complete", true, true},   {"sparse", false, false},         {"capacities", true, true},
    {"odd-texts", false, true},       {"same-patient-2", false, false}, {"homonym", true, false},
};

QString printName(const Print& p)
{
    return QStringLiteral("pdf/%1/%2%3")
        .arg(QLatin1String(p.exam), p.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"),
             p.amplitudes ? QStringLiteral("-amplitudes") : QString());
}

QString digestFile()
{
    return QStringLiteral(QUORVEX_TEST_DATA_DIR "/digest/digests.txt");
}

QString inputFile(const QString& exam)
{
    return QStringLiteral(QUORVEX_TEST_DATA_DIR "/digest/exams/%1.crv").arg(exam);
}

std::map<QString, QByteArray> readDigests()
{
    std::map<QString, QByteArray> recorded;
    QFile f(digestFile());
    if (!f.open(QIODevice::ReadOnly))
        return recorded;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2 && !line.startsWith('#'))
            recorded[QString::fromUtf8(parts[0])] = parts[1];
    }
    return recorded;
}

// The digests one run makes, with what each was made from.
class Digests
{
public:
    void add(const QString& name, const QByteArray& bytes)
    {
        EXPECT_FALSE(m_sha.count(name)) << "digest made twice: " << name.toStdString();
        m_sha[name] = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
        m_artefacts[name] = bytes;
    }
    const std::map<QString, QByteArray>& sha() const { return m_sha; }
    const QByteArray& artefact(const QString& name) const { return m_artefacts.at(name); }

private:
    std::map<QString, QByteArray> m_sha;
    std::map<QString, QByteArray> m_artefacts;
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// A window's picture: its pixels, 32 bits each, row by row, after its size.
QByteArray pictureBytes(QWidget* w)
{
    QApplication::processEvents();
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QByteArray bytes = QByteArray::number(image.width()) + 'x' + QByteArray::number(image.height()) + '\n';
    for (int y = 0; y < image.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), qsizetype(image.width()) * 4);
    return bytes;
}

// A report page as poppler draws it at 50 dpi in grey (PGM), and its text as poppler reads it. The
// PDF's own bytes are not compared: the writer orders its font objects differently from run to run
// and dates each file.
QByteArray pageBitmap(const QString& pdf)
{
    const QString root = pdf + QStringLiteral("-page");
    QProcess draw;
    draw.start(QStringLiteral("pdftoppm"),
               {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-gray"),
                QStringLiteral("-singlefile"), pdf, root});
    EXPECT_TRUE(draw.waitForFinished(60000));
    EXPECT_EQ(draw.exitCode(), 0) << draw.readAllStandardError().toStdString();
    return readAll(root + QStringLiteral(".pgm"));
}

QByteArray pageText(const QString& pdf)
{
    QProcess read;
    read.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(read.waitForFinished(60000));
    EXPECT_EQ(read.exitCode(), 0) << read.readAllStandardError().toStdString();
    return read.readAllStandardOutput();
}

// A DICOM file as dcmdump lists it, with the identifiers made for each file and its creation
// moment taken out.
QByteArray maskedDicom(const QString& path)
{
    QProcess dump;
    dump.start(QStringLiteral("dcmdump"), {QStringLiteral("+L"), path});
    EXPECT_TRUE(dump.waitForFinished(60000));
    const QByteArray out = dump.readAllStandardOutput();
    EXPECT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
    QByteArray masked;
    for (const QByteArray& line : out.split('\n')) {
        const QByteArray t = line.trimmed();
        if (t.startsWith("(0002,0000)") || t.startsWith("(0008,0012)") || t.startsWith("(0008,0013)") ||
            t.contains("UI [1.2.276.0.7230010.3"))
            masked += t.left(11) + " (masked)\n";
        else
            masked += line + '\n';
    }
    return masked;
}

// The aECG document with its identifiers (made for each file) as zeros.
QByteArray maskedAecg(const QByteArray& xml)
{
    static const QRegularExpression uuid(
        QStringLiteral("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}"));
    return QString::fromUtf8(xml)
        .replace(uuid, QStringLiteral("00000000-0000-0000-0000-000000000000"))
        .toUtf8();
}

// A value as stored, with its type: text as it is, numbers as the driver gives them, bytes in hex.
QByteArray valueText(const QVariant& v)
{
    if (v.isNull())
        return QByteArrayLiteral("NULL");
    QByteArray type = v.typeName();
    if (v.typeId() == QMetaType::QByteArray)
        return type + ':' + v.toByteArray().toHex();
    return type + ':' + v.toString().toUtf8();
}

// Reads the clinic's database through the toolkit's SQL module, apart from the program.
class DatabaseReader
{
public:
    DatabaseReader(Engine engine, const QString& sqliteFile, const QString& schema)
        : m_engine(engine), m_schema(schema)
    {
        m_name = QStringLiteral("digest-reader-%1").arg(engineKey(engine));
        QSqlDatabase db = QSqlDatabase::addDatabase(
            engine == Engine::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), m_name);
        if (engine == Engine::Sqlite) {
            db.setDatabaseName(sqliteFile);
        } else {
            db.setHostName(qEnvironmentVariable("QUORVEX_TEST_PG_HOST"));
            const int port = qEnvironmentVariableIntValue("QUORVEX_TEST_PG_PORT");
            db.setPort(port ? port : 5432);
            db.setUserName(qEnvironmentVariable("QUORVEX_TEST_PG_USER"));
            db.setDatabaseName(qEnvironmentVariable("QUORVEX_TEST_PG_DB"));
        }
        m_open = db.open();
        EXPECT_TRUE(m_open) << db.lastError().text().toStdString();
    }
    ~DatabaseReader()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }

    bool exec(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        const bool ok = q.exec(sql);
        EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return ok;
    }

    // Every row of the query, one line each: "column=type:value" separated by tabs.
    QByteArray rows(const QString& sql, const QStringList& masked = {})
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.setForwardOnly(true);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        QByteArray out;
        while (q.next()) {
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i) {
                out += (i ? "\t" : "") + r.fieldName(i).toUtf8() + '=';
                out +=
                    masked.contains(r.fieldName(i)) ? QByteArrayLiteral("(masked)") : valueText(q.value(i));
            }
            out += '\n';
        }
        return out;
    }

    QByteArray schema()
    {
        if (m_engine == Engine::Sqlite)
            return rows(
                QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"));
        QByteArray out = rows(QStringLiteral(
            "SELECT table_name, ordinal_position, column_name, data_type, character_maximum_length, "
            "numeric_precision, is_nullable, column_default, is_identity, identity_generation "
            "FROM information_schema.columns WHERE table_schema = current_schema() "
            "ORDER BY table_name, ordinal_position"));
        out += rows(QStringLiteral("SELECT tablename, indexname, indexdef FROM pg_indexes "
                                   "WHERE schemaname = current_schema() ORDER BY tablename, indexname"));
        out += rows(QStringLiteral("SELECT conrelid::regclass::text, conname, pg_get_constraintdef(oid) "
                                   "FROM pg_constraint WHERE connamespace = current_schema()::regnamespace "
                                   "ORDER BY 1, 2"));
        return out.replace(m_schema.toUtf8() + '.', QByteArray());
    }

private:
    Engine m_engine;
    QString m_schema;
    QString m_name;
    bool m_open = false;
};

struct Table
{
    const char* name;
    const char* order;
};
const Table kTables[] = {{"Cadastro", "idPaciente"},  {"Paciente", "Registro"},
                         {"Usuarios", "Registro"},    {"ContadorExames", "Ultimo"},
                         {"SchemaVersion", "Versao"}, {"TentativasLogin", "Login"}};

// Makes the exam `number` the registry's current one: each patient row in turn until its exams
// show it.
bool selectExam(QWidget* registry, const QString& number)
{
    auto* patients = in<QTableView>(registry, "DBGrid2");
    auto* exams = in<QTableView>(registry, "DBGrid1");
    for (int p = 0; p < patients->model()->rowCount(); ++p) {
        patients->setCurrentIndex(patients->model()->index(p, 0));
        QApplication::processEvents();
        for (int e = 0; e < exams->model()->rowCount(); ++e) {
            for (int column = 0; column < exams->model()->columnCount(); ++column) {
                if (exams->model()->index(e, column).data().toString() == number) {
                    exams->setCurrentIndex(exams->model()->index(e, 0));
                    QApplication::processEvents();
                    return true;
                }
            }
        }
    }
    ADD_FAILURE() << "exam " << number.toStdString() << " not in the registry";
    return false;
}

class DigestFlow : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        if (GetParam() == Engine::Sqlite) {
            m_database = DatabaseSettings::sqliteFile(m_dir.filePath(QStringLiteral("Quorvex.db")),
                                                      DatabaseSettings::OpenMode::CreateIfMissing);
            return;
        }
        if (qEnvironmentVariable("QUORVEX_TEST_PG_HOST").isEmpty())
            GTEST_SKIP() << "QUORVEX_TEST_PG_HOST is not set (scripts/services/postgres.sh sets it)";
        m_schema = QStringLiteral("digest_%1").arg(QCoreApplication::applicationPid());
        m_database.postgres = true;
        m_database.host = qEnvironmentVariable("QUORVEX_TEST_PG_HOST");
        m_database.port = qEnvironmentVariableIntValue("QUORVEX_TEST_PG_PORT");
        if (m_database.port == 0)
            m_database.port = 5432;
        m_database.user = qEnvironmentVariable("QUORVEX_TEST_PG_USER");
        m_database.name = qEnvironmentVariable("QUORVEX_TEST_PG_DB");
        DatabaseReader admin(Engine::Postgres, {}, m_schema);
        ASSERT_TRUE(admin.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_schema)));
        ASSERT_TRUE(admin.exec(QStringLiteral("CREATE SCHEMA %1").arg(m_schema)));
        m_database.options = QStringLiteral("options='-c search_path=%1'").arg(m_schema);
    }
    void TearDown() override
    {
        if (m_schema.isEmpty())
            return;
        DatabaseReader admin(Engine::Postgres, {}, m_schema);
        admin.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_schema));
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    void run();
    void databaseDigests();
    void companionDigests();
    void compare();

    QTemporaryDir m_dir;
    DatabaseSettings m_database;
    QString m_schema;
    Digests m_digests;
};

void DigestFlow::run()
{
    const QString folder = path(QStringLiteral("clinica"));
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QSettings s(folder + QStringLiteral("/Quorvex.INI"), QSettings::IniFormat);
        s.setValue(QStringLiteral("Form/PastaLaudos"), path(QStringLiteral("laudos")));
    }
    testing::ClinicSetup setup;
    setup.database = m_database;
    setup.clock = std::make_unique<testing::FixedClock>(QDateTime(QDate(2026, 3, 10), QTime(9, 30, 0)));
    setup.pdf = std::make_unique<QtPdfRenderer>();
    Clinic c(folder, std::make_unique<FakeSerialDeviceList>(), std::make_unique<FakeSerialPort>(),
             std::move(setup));
    c.window->resize(1260, 820);
    QStringList log;
    const auto takeMessages = [&](const QString& step) {
        for (const QString& m : c.messages.shown)
            log << step + QStringLiteral(" shown: ") + m;
        for (const QString& m : c.messages.questions)
            log << step + QStringLiteral(" asked: ") + m;
        for (const QString& m : c.messages.notices)
            log << step + QStringLiteral(" notice: ") + m;
        c.messages.shown.clear();
        c.messages.questions.clear();
        c.messages.notices.clear();
    };

    ASSERT_TRUE(handle("TFrmLogin", [](QWidget* w) {
        testing::logInThrough(w, QStringLiteral("admin"), testing::firstAccessPassword());
    }));
    // Two users; each exam file imported and at once written again from the open exam; then each
    // exam written from the database.
    const auto firstVisit = [&](QWidget* registry) {
        testing::registerUser(registry, c.messages, QStringLiteral("Master"), QStringLiteral("Dr. Chefe"),
                              QStringLiteral("chefe"), QStringLiteral("chefe123"));
        testing::registerUser(registry, c.messages, QString::fromUtf8("Médico"),
                              QStringLiteral("Dra. Lia Moreira"), QStringLiteral("liamoreira"),
                              QStringLiteral("lia12345"));
        takeMessages(QStringLiteral("users"));
        for (const char* exam : kExams) {
            const QString name = QString::fromLatin1(exam);
            c.files.answer(inputFile(name));
            click(registry, "sBitBtn2");
            takeMessages(QStringLiteral("import ") + name);
            const QString reread = path(QStringLiteral("reread-%1.crv").arg(name));
            c.files.answer(reread);
            c.windows->examFiles().writeOpenExam();
            takeMessages(QStringLiteral("reread ") + name);
            m_digests.add(QStringLiteral("crv/%1/reread").arg(name), readAll(reread));
        }
        for (const char* exam : kExams) {
            const QString name = QString::fromLatin1(exam);
            ASSERT_TRUE(selectExam(registry, numberOf(name))) << log.join(QLatin1Char('\n')).toStdString();
            const QString stored = path(QStringLiteral("stored-%1.crv").arg(name));
            c.files.answer(stored);
            click(registry, "sBitBtn1");
            takeMessages(QStringLiteral("export ") + name);
            m_digests.add(QStringLiteral("crv/%1/stored").arg(name), readAll(stored));
        }
        ASSERT_TRUE(selectExam(registry, numberOf(QStringLiteral("adult-complete"))));
        m_digests.add(QStringLiteral("screen/adult-complete/registry"), pictureBytes(registry));
    };

    // The report pages, printed from the registry: the panel opens on its own, the page is written
    // and the registry comes back.
    bool first = true;
    for (const Print& p : kPrints) {
        const QString exam = QString::fromLatin1(p.exam);
        ASSERT_TRUE(handle("TFrmPaciente", [&](QWidget* registry) {
            if (first)
                firstVisit(registry);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(selectExam(registry, numberOf(exam)));
            click(registry, "cmdImpressao");
        }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.window->printMode(); }, testing::kWindowWaitMs));
        in<QToolButton>(c.window.get(), p.landscape ? "sSpeedButton5" : "sSpeedButton2")->click();
        in<QCheckBox>(c.window.get(), "ckbMedicoes")->setChecked(p.amplitudes);
        if (first)
            m_digests.add(QStringLiteral("screen/%1/print-preview").arg(exam), pictureBytes(c.window.get()));
        first = false;
        c.viewer.opened.clear();
        click(c.window.get(), "sBitBtn4");
        takeMessages(printName(p));
        ASSERT_EQ(c.viewer.opened.size(), 1) << printName(p).toStdString();
        m_digests.add(printName(p) + QStringLiteral(".pgm"), pageBitmap(c.viewer.opened.front()));
        m_digests.add(printName(p) + QStringLiteral(".txt"), pageText(c.viewer.opened.front()));
    }

    // An exam viewed: its patient data and report, then the review in the main window; "Laudo
    // Paciente" gives the patient window back, and its "Voltar" the registry.
    ASSERT_TRUE(handle("TFrmPaciente", [&](QWidget* registry) {
        ASSERT_TRUE(selectExam(registry, numberOf(QStringLiteral("capacities"))));
        click(registry, "cmdVisualizaExame");
    }));
    ASSERT_TRUE(handle("TForm2", [&](QWidget* w) {
        in<QTabWidget>(w, "PageControl1")->setCurrentIndex(0);
        m_digests.add(QStringLiteral("screen/capacities/patient-data"), pictureBytes(w));
        in<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        m_digests.add(QStringLiteral("screen/capacities/patient-report"), pictureBytes(w));
        click(w, "cmdOK");
    }));
    takeMessages(QStringLiteral("view capacities"));
    m_digests.add(QStringLiteral("screen/capacities/main-review"), pictureBytes(c.window.get()));
    ASSERT_TRUE(handle(
        "TForm2", [&](QWidget* w) { click(w, "sBitBtn5"); }, [&] { click(c.window.get(), "SpeedButton4"); }));

    // An exam measured through the main window and saved; the registry then writes it again.
    ASSERT_TRUE(handle("TFrmPaciente", [&](QWidget* registry) {
        ASSERT_TRUE(selectExam(registry, numberOf(QStringLiteral("sparse"))));
        click(registry, "cmdAlteraExame");
    }));
    ASSERT_TRUE(handle("TForm2", [&](QWidget* w) { click(w, "cmdOK"); }));
    testing::measureOneBeat(c);
    ASSERT_FALSE(HasFatalFailure());
    m_digests.add(QStringLiteral("screen/sparse/main-measured"), pictureBytes(c.window.get()));
    ASSERT_TRUE(handle(
        "TFrmPaciente",
        [&](QWidget* registry) {
            takeMessages(QStringLiteral("measure sparse"));
            ASSERT_TRUE(selectExam(registry, numberOf(QStringLiteral("sparse"))));
            const QString stored = path(QStringLiteral("measured-sparse.crv"));
            c.files.answer(stored);
            click(registry, "sBitBtn1");
            m_digests.add(QStringLiteral("crv/sparse/measured"), readAll(stored));
            click(registry, "sBitBtn3");
        },
        [&] { click(c.window.get(), "sBitBtn7"); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !c.window->isVisible(); }, testing::kWindowWaitMs));
    takeMessages(QStringLiteral("end"));
    m_digests.add(QStringLiteral("ui/messages"), log.join(QLatin1Char('\n')).toUtf8());
}

void DigestFlow::databaseDigests()
{
    const Engine engine = GetParam();
    DatabaseReader db(engine, m_database.file, m_schema);
    if (engine == Engine::Postgres) {
        ASSERT_TRUE(db.exec(QStringLiteral("SET search_path TO %1").arg(m_schema)));
    }
    const QString key = engineKey(engine);
    m_digests.add(QStringLiteral("sql/%1/schema").arg(key), db.schema());
    for (const Table& t : kTables) {
        m_digests.add(QStringLiteral("rows/%1/%2").arg(key, QLatin1String(t.name)),
                      db.rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY \"%2\"")
                                  .arg(QLatin1String(t.name), QLatin1String(t.order)),
                              // Salted: another on each run.
                              {QStringLiteral("Senha")}));
    }
}

// The command-line companion on each exam file: its reading, its replayed measurement, the
// standard exports of the exam the registry wrote, and an import and export through its own
// database.
void DigestFlow::companionDigests()
{
    const QString database = path(QStringLiteral("companion.db"));
    // The output with the paths of this checkout and run as bare names.
    const auto runCli = [&](const QStringList& args) {
        testing::CliRun run = testing::runCli(args);
        for (QByteArray* text : {&run.out, &run.err}) {
            text->replace(QByteArray(QUORVEX_TEST_DATA_DIR "/digest/exams/"), QByteArray());
            text->replace(QDir(m_dir.path()).absolutePath().toUtf8() + '/', QByteArray());
        }
        return run;
    };
    for (const char* exam : kExams) {
        const QString name = QString::fromLatin1(exam);
        const QString input = inputFile(name);
        const testing::CliRun info = runCli({QStringLiteral("crv-info"), input});
        m_digests.add(QStringLiteral("cli/%1/crv-info").arg(name),
                      QByteArray::number(info.exitCode) + '\n' + info.out + info.err);
        const testing::CliRun measured = runCli({QStringLiteral("measure"), input});
        m_digests.add(QStringLiteral("cli/%1/measure").arg(name),
                      QByteArray::number(measured.exitCode) + '\n' + measured.out + measured.err);
        const testing::CliRun imported = runCli({QStringLiteral("import"), QStringLiteral("--create"),
                                                 QStringLiteral("--database"), database, input});
        const QString exported = path(QStringLiteral("cli-%1.crv").arg(name));
        // The patient's name as the exam file holds it.
        const QString patient =
            QJsonDocument::fromJson(info.out).object().value(QStringLiteral("Nome")).toString();
        const testing::CliRun written =
            runCli({QStringLiteral("export"), QStringLiteral("--database"), database,
                    QStringLiteral("--patient"), patient, numberOf(name), exported});
        m_digests.add(QStringLiteral("cli/%1/export").arg(name),
                      QByteArray::number(imported.exitCode) + '\n' + imported.out + imported.err +
                          QByteArray::number(written.exitCode) + '\n' + written.out + written.err +
                          (QFile::exists(exported) ? readAll(exported) : QByteArray()));

        const QString stored = path(QStringLiteral("stored-%1.crv").arg(name));
        for (const char* format : {"edf", "scp", "aecg", "dicom"}) {
            const QString out = path(QStringLiteral("%1.%2").arg(name, QLatin1String(format)));
            const testing::CliRun converted = runCli(
                {QStringLiteral("convert"), QStringLiteral("--to"), QLatin1String(format), stored, out});
            EXPECT_EQ(converted.exitCode, 0)
                << name.toStdString() << " " << format << ": " << converted.err.toStdString();
            QByteArray bytes;
            if (QLatin1String(format) == QLatin1String("dicom"))
                bytes = maskedDicom(out);
            else if (QLatin1String(format) == QLatin1String("aecg"))
                bytes = maskedAecg(readAll(out));
            else
                bytes = readAll(out);
            m_digests.add(QStringLiteral("export/%1/%2").arg(name, QLatin1String(format)), bytes);
        }
    }
}

// The digests against the recorded ones; each that differs is named and its bytes written out.
// The other engine's rows and schema are not this run's.
void DigestFlow::compare()
{
    const QString key = engineKey(GetParam());
    const QString other = engineKey(GetParam() == Engine::Sqlite ? Engine::Postgres : Engine::Sqlite);
    const auto others = [&](const QString& name) {
        return name.startsWith(QStringLiteral("rows/") + other + QLatin1Char('/')) ||
               name.startsWith(QStringLiteral("sql/") + other + QLatin1Char('/'));
    };
    std::map<QString, QByteArray> recorded = readDigests();
    if (qEnvironmentVariableIntValue("QUORVEX_DIGEST_RECORD") == 1) {
        std::erase_if(recorded, [&](const auto& entry) { return !others(entry.first); });
        for (const auto& [name, sha] : m_digests.sha())
            recorded[name] = sha;
        QFile f(digestFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(
            "# name sha256: recorded by tests/digest with QUORVEX_DIGEST_RECORD=1 (see digest_test.cpp)\n");
        for (const auto& [name, sha] : recorded)
            f.write(name.toUtf8() + ' ' + sha + '\n');
        return;
    }
    const QString outFolder =
        QDir(qEnvironmentVariable("QUORVEX_DIGEST_OUT", QStringLiteral(QUORVEX_DIGEST_DEFAULT_OUT)))
            .filePath(key);
    // QUORVEX_DIGEST_KEEP=1 writes out every artefact, to compare two versions of the code.
    const bool keepAll = qEnvironmentVariableIntValue("QUORVEX_DIGEST_KEEP") == 1;
    QStringList differing;
    for (const auto& [name, sha] : m_digests.sha()) {
        const auto found = recorded.find(name);
        const bool same = found != recorded.end() && found->second == sha;
        if (same && !keepAll)
            continue;
        if (!same)
            differing << name + (found == recorded.end() ? QStringLiteral(" (not recorded)") : QString());
        const QString file = QDir(outFolder).filePath(name);
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(m_digests.artefact(name));
    }
    for (const auto& [name, sha] : recorded)
        if (!others(name) && !m_digests.sha().count(name))
            differing << name + QStringLiteral(" (not made)");
    EXPECT_TRUE(differing.isEmpty()) << "digests that differ (what was made is in " << outFolder.toStdString()
                                     << "):\n  " << differing.join(QStringLiteral("\n  ")).toStdString();
}

TEST_P(DigestFlow, WhatTheProgramWritesAndShowsIsUnchanged)
{
    run();
    ASSERT_FALSE(HasFatalFailure());
    databaseDigests();
    companionDigests();
    ASSERT_FALSE(HasFatalFailure());
    compare();
}

INSTANTIATE_TEST_SUITE_P(Engines, DigestFlow, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                             return info.param == Engine::Sqlite ? std::string("SQLite")
                                                                 : std::string("PostgreSQL");
                         });

} // namespace
} // namespace quorvex

// The program's time zone and platform are fixed before the toolkit starts; the text cursor does
// not blink, so that a picture does not depend on when it is taken.
int main(int argc, char** argv)
{
    setenv("TZ", "UTC", 1);
    tzset();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setCursorFlashTime(0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
