/*
 * Exercises the data module on both engines, through the parameterized DatabaseTest fixture, and
 * then the connection faults and engine choice, through plain tests. Each DatabaseTest case runs
 * once for SQLite and once for Postgres. It opens a module from the fixture's settings and works
 * on its patient, exam and user tables: it opens or moves within a table, inserts or edits, sets
 * fields and posts, and then checks the current row, the counts and the results of locate. The
 * exam table follows the patient table's current row. Failed openings return null and fill a
 * message that starts with "Erro Banco de dados : ".
 */
#include "databasefixture.h"
#include "platform/databasesettings.h"
#include "platform/qt/sqldatabase.h"
#include "storage/databaseschema.h"
#include "storage/datamodule.h"
#include "storage/examstore.h"
#include "storage/tableschema.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quorvex {
namespace {

using Lookup = DataTable::Lookup;

// Adds helpers that file patients and exams through the module's tables, so that tests can set up
// rows in a few lines.
class DatabaseTest : public DatabaseFixture
{
protected:
    // Opens the patient table first, because it is not active right after the module opens. EXPECT
    // is used rather than ASSERT because gtest allows ASSERT only in functions that return void.
    // The key returned is that of the row just posted.
    qint64 addPatient(DataModule& m, const QString& name)
    {
        DataTable& p = m.TPaciente();
        EXPECT_TRUE(p.open());
        EXPECT_TRUE(p.insert());
        EXPECT_TRUE(p.setText(QStringLiteral("Nome"), name));
        EXPECT_TRUE(p.post()) << p.lastError().toStdString();
        return p.currentKey();
    }
    // The exam table needs no open(), because it is already active once the module opens. The exam
    // is tied to its patient through idPaciente.
    void addExam(DataModule& m, qint64 patient, const QString& number)
    {
        DataTable& e = m.TExames();
        ASSERT_TRUE(e.insert());
        ASSERT_TRUE(e.setInteger(QStringLiteral("idPaciente"), patient));
        ASSERT_TRUE(e.setText(QStringLiteral("Exame"), number));
        ASSERT_TRUE(e.post()) << e.lastError().toStdString();
    }
};

// Checks that a fresh database gets every column of the three table definitions and the current
// schema version.
TEST_P(DatabaseTest, EmptyDatabaseGetsEveryFieldAndItsVersionOnce)
{
    // The second pass reopens the database the first pass made, so that opening must also work on
    // a schema that is already current.
    for (int start = 0; start < 2; ++start) {
        auto m = openModule();
        ASSERT_TRUE(m);
        EXPECT_EQ(DatabaseSchema::storedVersion(m->database()), DatabaseSchema::kVersion);
        for (const TableDef* t : {&TableDef::cadastro(), &TableDef::paciente(), &TableDef::usuarios()}) {
            QStringList names;
            for (const ColumnDef& c : t->columns)
                names.append(quotedName(c.name));
            // LIMIT 0 reads no rows, so the statement only checks that every listed column exists;
            // any missing column makes exec fail.
            const QString sql = QStringLiteral("SELECT %1 FROM %2 LIMIT 0")
                                    .arg(names.join(QLatin1Char(',')), quotedName(t->name));
            EXPECT_TRUE(m->database().exec(sql).ok) << m->database().lastError().toStdString();
        }
        // The exam table is active as soon as the module opens, while the patient table waits for
        // an explicit open().
        EXPECT_TRUE(m->TExames().isActive());
        EXPECT_FALSE(m->TPaciente().isActive());
    }
    // The names are decoded as UTF-8 so that "Endereço" matches a definition name with its accent;
    // each name must be in at least one of the two definitions.
    for (const char* name :
         {"Endereço", "Registro", "Ureia", "Crec", "Potassio", "CRCOriginal", "CRCLaudo", "Curva"})
        EXPECT_TRUE(TableDef::cadastro().columnIndex(QString::fromUtf8(name)) >= 0 ||
                    TableDef::paciente().columnIndex(QString::fromUtf8(name)) >= 0)
            << name;
}

// Checks that a stored schema version newer than the code's makes the opening fail, and that the
// version row is left unchanged.
TEST_P(DatabaseTest, DatabaseOfANewerVersionIsRefusedAndLeftAsItIs)
{
    {
        // The inner scope destroys the module at its end, so the database is closed before it is
        // opened again below.
        auto m = openModule();
        ASSERT_TRUE(m);
        ASSERT_TRUE(m->database().exec(QStringLiteral("INSERT INTO \"SchemaVersion\" VALUES (?)"), {99}).ok);
    }
    QString message;
    EXPECT_EQ(openDataModule(m_settings, &message), nullptr);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Erro Banco de dados : "))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("versão mais nova"))) << message.toStdString();
    // A bare SqlDatabase reads the version without the module's schema step, and still finding 99
    // shows that the failed opening migrated nothing.
    SqlDatabase db;
    ASSERT_TRUE(db.open(m_settings, nullptr));
    EXPECT_EQ(DatabaseSchema::storedVersion(db), 99);
}

// Checks that locate matches the whole value with case and trailing spaces counted, and takes %
// and _ as plain characters. A value such as x' OR '1'='1 finds no row, just like any other text
// that matches no name.
TEST_P(DatabaseTest, LocateIsExactAndCaseSensitive)
{
    auto m = openModule();
    ASSERT_TRUE(m);
    addPatient(*m, QStringLiteral("Maria Silva"));
    addPatient(*m, QStringLiteral("Ana "));
    const struct
    {
        const char* value;
        bool found;
    } cases[] = {
        {"Maria Silva", true},   {"maria silva", false},
        {"MARIA SILVA", false},  {"Maria Silva ", false},
        {"Maria", false},        {"Maria%", false},
        {"Maria Silv_", false},  {"Ana", false},
        {"Ana ", true},          {"", false},
        {"x' OR '1'='1", false},
    };
    DataTable& p = m->TPaciente();
    for (const auto& c : cases) {
        const Lookup r = p.locate(QStringLiteral("Nome"), QString::fromUtf8(c.value));
        EXPECT_EQ(r, c.found ? Lookup::Found : Lookup::NotFound) << c.value;
        // After a hit the table's current row is the matching one, so its Nome reads back exactly.
        if (c.found) {
            EXPECT_EQ(p.text(QStringLiteral("Nome")), QString::fromUtf8(c.value));
        }
    }
    // Locating neither adds nor filters rows: both patients are still counted.
    EXPECT_EQ(p.recordCount(), 2);
}

// Checks that locateBeginsWith lands on the first matching row in sort order. The order is case-
// and code-point-ordered, so it runs 50%_off, Ana, Anabela, André, Bruno, Zeca, Zé, ana. So "A"
// gives Ana, "" gives 50%_off, "Z" gives Zeca because e sorts before é, and "anA" finds nothing.
TEST_P(DatabaseTest, BeginsWithFindsTheFirstRowInTableOrder)
{
    auto m = openModule();
    ASSERT_TRUE(m);
    for (const char* n : {"Bruno", "Anabela", "ana", "André", "Ana", "50%_off", "Zé", "Zeca"})
        addPatient(*m, QString::fromUtf8(n));
    DataTable& p = m->TPaciente();
    ASSERT_TRUE(p.setSortField(QStringLiteral("Nome")));
    const struct
    {
        const char* prefix;
        const char* first; // nullptr: not found, the current row stays
    } cases[] = {
        {"", "50%_off"},  {"A", "Ana"},   {"An", "Ana"},  {"Ana", "Ana"},   {"Anab", "Anabela"},
        {"And", "André"}, {"a", "ana"},   {"Z", "Zeca"},  {"Zé", "Zé"},     {"50%", "50%_off"},
        {"5_", nullptr},  {"%", nullptr}, {"C", nullptr}, {"anA", nullptr},
    };
    for (const auto& c : cases) {
        // Each case starts from Bruno, so a miss can be seen as the current row staying on Bruno.
        ASSERT_TRUE(p.locate(QStringLiteral("Nome"), QStringLiteral("Bruno")) == Lookup::Found);
        const Lookup r = p.locateBeginsWith(QStringLiteral("Nome"), QString::fromUtf8(c.prefix));
        EXPECT_EQ(r, c.first ? Lookup::Found : Lookup::NotFound) << c.prefix;
        EXPECT_EQ(p.text(QStringLiteral("Nome")), QString::fromUtf8(c.first ? c.first : "Bruno")) << c.prefix;
    }
    // An unknown field gives Failed, which is kept apart from NotFound.
    EXPECT_EQ(p.locateBeginsWith(QStringLiteral("Nomex"), QStringLiteral("A")), Lookup::Failed);
}

// Checks that the exam table shows only the exams of the patient table's current row.
TEST_P(DatabaseTest, ExamsTableShowsOnlyTheCurrentPatientsExams)
{
    auto m = openModule();
    ASSERT_TRUE(m);
    const qint64 a = addPatient(*m, QStringLiteral("A"));
    addExam(*m, a, QStringLiteral("202400002"));
    addExam(*m, a, QStringLiteral("202400001"));
    const qint64 b = addPatient(*m, QStringLiteral("B"));
    addExam(*m, b, QStringLiteral("202400003"));

    DataTable& p = m->TPaciente();
    DataTable& e = m->TExames();
    ASSERT_EQ(p.locate(QStringLiteral("Nome"), QStringLiteral("A")), Lookup::Found);
    EXPECT_EQ(e.recordCount(), 2);
    // 202400001 comes first although it was filed second, because the default sort field is Exame.
    EXPECT_EQ(e.text(QStringLiteral("Exame")), QStringLiteral("202400001")); // ordered by "Exame"
    // B's exam exists but is hidden while A is the current patient.
    EXPECT_EQ(e.locate(QStringLiteral("Exame"), QStringLiteral("202400003")), Lookup::NotFound);
    // With the sort field cleared, the first row becomes 202400002, the exam filed first here.
    ASSERT_TRUE(e.setSortField(QString()));
    EXPECT_EQ(e.recordCount(), 2);
    EXPECT_EQ(e.text(QStringLiteral("Exame")), QStringLiteral("202400002"));

    // Moving the patient table to B refilters the exam table to B's single exam.
    ASSERT_EQ(p.locate(QStringLiteral("Nome"), QStringLiteral("B")), Lookup::Found);
    EXPECT_EQ(e.recordCount(), 1);
    EXPECT_EQ(e.locate(QStringLiteral("Exame"), QStringLiteral("202400003")), Lookup::Found);
    ASSERT_TRUE(e.remove());
    EXPECT_EQ(e.recordCount(), 0);
    // Removing the only visible exam leaves no current row.
    EXPECT_FALSE(e.hasCurrent());

    // A patient with exams cannot be deleted: its exams would lose their patient.
    ASSERT_EQ(p.locate(QStringLiteral("Nome"), QStringLiteral("A")), Lookup::Found);
    EXPECT_FALSE(p.remove());
    e.close();
    EXPECT_FALSE(e.isActive());
    // A closed table reports -1 rows rather than 0, so "closed" can be told apart from "empty".
    EXPECT_EQ(e.recordCount(), -1);
}

// Dates are read back as dd/MM/yyyy and times as HH:mm; an empty text is stored as null and reads
// back empty.
TEST_P(DatabaseTest, DatesAndTimesReadBackAsTheTextsShown)
{
    auto m = openModule();
    ASSERT_TRUE(m);
    const qint64 a = addPatient(*m, QStringLiteral("A"));
    DataTable& e = m->TExames();
    ASSERT_TRUE(e.insert());
    ASSERT_TRUE(e.setInteger(QStringLiteral("idPaciente"), a));
    ASSERT_TRUE(e.setText(QStringLiteral("Exame"), QStringLiteral("1")));
    ASSERT_TRUE(e.setText(QStringLiteral("DataColeta"), QStringLiteral("05/03/2024")));
    ASSERT_TRUE(e.setText(QStringLiteral("HoraColeta"), QStringLiteral("14:35:12")));
    ASSERT_TRUE(e.setText(QStringLiteral("DataLaudo"), QString()));
    ASSERT_TRUE(e.setText(QStringLiteral("HoraLaudo"), QString()));
    ASSERT_TRUE(e.post()) << e.lastError().toStdString();

    ASSERT_EQ(e.locate(QStringLiteral("Exame"), QStringLiteral("1")), Lookup::Found);
    EXPECT_EQ(e.text(QStringLiteral("DataColeta")), QStringLiteral("05/03/2024"));
    // text() drops the seconds, while timeWithSeconds below keeps them.
    EXPECT_EQ(e.text(QStringLiteral("HoraColeta")), QStringLiteral("14:35"));
    // The exam takes the time with its seconds, on both engines.
    EXPECT_EQ(e.timeWithSeconds(QStringLiteral("HoraColeta")), QStringLiteral("14:35:12"));
    EXPECT_EQ(e.timeWithSeconds(QStringLiteral("HoraLaudo")), QString());
    EXPECT_TRUE(e.isNull(QStringLiteral("DataLaudo")));
    EXPECT_EQ(e.text(QStringLiteral("DataLaudo")), QString());
    EXPECT_EQ(e.text(QStringLiteral("HoraLaudo")), QString());

    // A text that is no date fails the post and leaves the row as it was.
    ASSERT_TRUE(e.edit());
    // 31/02 is no calendar date, so setText refuses it. The post then fails, and cancel brings
    // back the stored 05/03/2024.
    EXPECT_FALSE(e.setText(QStringLiteral("DataColeta"), QStringLiteral("31/02/2024")));
    EXPECT_FALSE(e.post());
    e.cancel();
    EXPECT_EQ(e.text(QStringLiteral("DataColeta")), QStringLiteral("05/03/2024"));
}

// Walks the user table through its states: closed, browsing with no row, inserting, and editing.
// It also checks that a refused set blocks the post.
TEST_P(DatabaseTest, EditingStatesAndCounters)
{
    auto m = openModule();
    ASSERT_TRUE(m);
    DataTable& u = m->TUsuario();
    EXPECT_FALSE(u.isActive());
    // insert on a table that is not open is refused.
    EXPECT_FALSE(u.insert());
    ASSERT_TRUE(u.open());
    EXPECT_EQ(u.recordCount(), 0);
    EXPECT_FALSE(u.edit()); // no record
    ASSERT_TRUE(u.append());
    EXPECT_EQ(u.state(), DataTable::State::Insert);
    // The Registro counter is assigned by the database and cannot be set by the caller.
    EXPECT_FALSE(u.setText(QStringLiteral("Registro"), QStringLiteral("7"))); // counters are never written
    // A text longer than its column is refused, not cut short.
    EXPECT_FALSE(u.setText(QStringLiteral("Nome"), QString(51, QLatin1Char('x'))));
    // The post fails because a field was refused earlier in this insert, and cancel drops the
    // whole row.
    EXPECT_FALSE(u.post());
    u.cancel();
    ASSERT_TRUE(u.append());
    // 50 characters is exactly the column's limit and is kept whole; 51 was refused above.
    ASSERT_TRUE(u.setText(QStringLiteral("Nome"), QString(50, QLatin1Char('x'))));
    ASSERT_TRUE(u.post()) << u.lastError().toStdString();
    const qint64 first = u.currentKey();
    EXPECT_EQ(u.text(QStringLiteral("Nome")).size(), 50);
    ASSERT_TRUE(u.insert());
    ASSERT_TRUE(u.post());
    // A second insert gets a larger key than the first.
    EXPECT_GT(u.currentKey(), first);
    EXPECT_EQ(u.recordCount(), 2);
    ASSERT_EQ(u.moveToKey(first), Lookup::Found);
    ASSERT_TRUE(u.edit());
    EXPECT_TRUE(u.isEditing());
    ASSERT_TRUE(u.setText(QStringLiteral("Login"), QStringLiteral("ana")));
    ASSERT_TRUE(u.post());
    // After editing, the row is found by its new login and keeps its key.
    EXPECT_EQ(u.locate(QStringLiteral("Login"), QStringLiteral("ana")), Lookup::Found);
    EXPECT_EQ(u.currentKey(), first);
    ASSERT_TRUE(u.remove());
    EXPECT_EQ(u.recordCount(), 1);
    EXPECT_EQ(u.locate(QStringLiteral("NoSuchField"), QStringLiteral("x")), Lookup::Failed);
}

// Checks that values one engine could not store are refused on both, so that both engines accept
// the same data.
TEST_P(DatabaseTest, TextsAndNumbersOneEngineCannotKeepAreRefusedOnBoth)
{
    auto m = openModule();
    ASSERT_TRUE(m);
    DataTable& p = m->TPaciente();
    ASSERT_TRUE(p.open());
    const QString withNull = QStringLiteral("Ana") + QChar(0) + QStringLiteral("Lima");
    ASSERT_TRUE(p.insert());
    // A NUL character is refused, with a message that names it.
    EXPECT_FALSE(p.setText(QStringLiteral("Nome"), withNull));
    EXPECT_TRUE(p.lastError().contains(QStringLiteral("caractere nulo"))) << p.lastError().toStdString();
    EXPECT_FALSE(p.post());
    p.cancel();
    // A lookup with a NUL inside returns NotFound, not Failed, so callers treat it as an ordinary
    // miss.
    EXPECT_EQ(p.locate(QStringLiteral("Nome"), withNull), Lookup::NotFound);
    EXPECT_EQ(p.locateBeginsWith(QStringLiteral("Nome"), withNull), Lookup::NotFound);

    const qint64 ana = addPatient(*m, QStringLiteral("Ana"));
    DataTable& e = m->TExames();
    ASSERT_TRUE(e.insert());
    ASSERT_TRUE(e.setInteger(QStringLiteral("idPaciente"), ana));
    // The Ponto fields take 32-bit values: INT32_MIN and INT32_MAX are accepted. INT32_MAX + 1,
    // and the text -2147483649 (one below INT32_MIN), are refused.
    EXPECT_TRUE(e.setInteger(QStringLiteral("Ponto0"), INT32_MIN));
    EXPECT_TRUE(e.setInteger(QStringLiteral("Ponto1"), INT32_MAX));
    EXPECT_FALSE(e.setInteger(QStringLiteral("Ponto2"), qint64(INT32_MAX) + 1));
    EXPECT_FALSE(e.setText(QStringLiteral("Ponto3"), QStringLiteral("-2147483649")));
    EXPECT_FALSE(e.post());
    e.cancel();
    // The failed post and cancel leave no exam behind.
    EXPECT_EQ(e.recordCount(), 0);
}

// Follows a database with repeated exams through four openings. The first opening makes the unique
// index. After the index is dropped and repeats are added, the next opening reports them without
// deleting rows or making the index. Once the same-patient repeat is removed, the index is made,
// and the Bia report appears only on that opening.
TEST_P(DatabaseTest, RepeatedExamsOfAnEarlierVersionAreKeptAndReportedUntilResolved)
{
    const QString index = quotedName(DatabaseSchema::uniqueExamIndexName());
    // Looks the index up in the engine's own catalog, since Postgres and SQLite keep index names
    // in different places.
    const auto indexPresent = [](DataModule& m) {
        const SqlResult r =
            onPostgres(m.database())
                ? m.database().exec(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE indexname = ? AND "
                                                   "schemaname = current_schema()"),
                                    {DatabaseSchema::uniqueExamIndexName()})
                : m.database().exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?"),
                                    {DatabaseSchema::uniqueExamIndexName()});
        return r.ok && r.rows.first().value(0).toInt() == 1;
    };
    const auto count = [](DataModule& m) {
        return m.database()
            .exec(QStringLiteral("SELECT count(*) FROM \"Paciente\""))
            .rows.first()
            .value(0)
            .toInt();
    };
    // Ana's key is kept outside the scopes, because the later notice quotes it.
    qint64 ana = -1;
    {
        auto m = openModule();
        ASSERT_TRUE(m);
        EXPECT_TRUE(indexPresent(*m));
        // A fresh database has the index and reports nothing.
        EXPECT_TRUE(m->notice().isEmpty());
        // As an earlier version could leave it: one exam stored twice for Ana, and one exam under
        // two patients named Bia.
        ASSERT_TRUE(m->database().exec(QStringLiteral("DROP INDEX %1").arg(index)).ok);
        ana = addPatient(*m, QStringLiteral("Ana"));
        addExam(*m, ana, QStringLiteral("202400001"));
        addExam(*m, ana, QStringLiteral("202400001"));
        addExam(*m, addPatient(*m, QStringLiteral("Bia")), QStringLiteral("202400002"));
        addExam(*m, addPatient(*m, QStringLiteral("Bia")), QStringLiteral("202400002"));
    }
    {
        auto m = openModule();
        ASSERT_TRUE(m);
        const QString notice = m->notice();
        EXPECT_TRUE(
            notice.contains(QStringLiteral("paciente %1 (Ana), exame \"202400001\": 2 registros").arg(ana)))
            << notice.toStdString();
        EXPECT_TRUE(notice.contains(QStringLiteral("Bia, exame \"202400002\": 2 pacientes")))
            << notice.toStdString();
        // While a same-patient repeat remains, the index is not made.
        EXPECT_FALSE(indexPresent(*m));
        // Four rows: two for Ana and one for each Bia.
        EXPECT_EQ(count(*m), 4); // nothing deleted
        // The clinic removes the repeated row.
        ASSERT_TRUE(m->database()
                        .exec(QStringLiteral(
                                  "DELETE FROM \"Paciente\" WHERE \"Registro\" = (SELECT max(\"Registro\") "
                                  "FROM \"Paciente\" WHERE \"Exame\" = ?)"),
                              {QStringLiteral("202400001")})
                        .ok);
    }
    {
        auto m = openModule();
        ASSERT_TRUE(m);
        // Enforced from now on; the exam of the two Bias is reported when that happens.
        EXPECT_FALSE(m->notice().contains(QStringLiteral("202400001"))) << m->notice().toStdString();
        EXPECT_TRUE(m->notice().contains(QStringLiteral("Bia"))) << m->notice().toStdString();
        // The index can now be made although the two Bia rows share an exam number, since they
        // belong to different patients.
        EXPECT_TRUE(indexPresent(*m));
        EXPECT_EQ(count(*m), 3);
        const QString insert =
            QStringLiteral("INSERT INTO \"Paciente\" (\"idPaciente\", \"Exame\") VALUES (?, ?)");
        // A second 202400001 for Ana is now rejected by the database itself.
        EXPECT_FALSE(m->database().exec(insert, {ana, QStringLiteral("202400001")}).ok);
        // An exam without a number is one number too.
        EXPECT_TRUE(m->database().exec(insert, {ana, QVariant(QMetaType(QMetaType::QString))}).ok);
        EXPECT_FALSE(m->database().exec(insert, {ana, QVariant(QMetaType(QMetaType::QString))}).ok);
    }
    auto m = openModule();
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->notice().isEmpty()) << m->notice().toStdString();
}

// Workstations open the database while another one files an exam (or makes the schema's unique
// index): an opening of a database whose schema is current waits for no lock, also when it has
// repeated exams of an earlier version to report.
TEST_P(DatabaseTest, OpeningACurrentDatabaseWaitsForNoOtherWorkstation)
{
    {
        // This first opening makes the schema, so the openings under lock below find it current.
        auto m = openModule();
        ASSERT_TRUE(m);
    }
    // The 200 ms lock timeout makes any lock wait fail quickly, instead of hiding the wait behind
    // a slow success.
    DatabaseSettings impatient = m_settings;
    impatient.lockTimeoutMs = 200;
    // Any lock the opening waited for would fail it at once.
    if (impatient.postgres)
        impatient.options.insert(impatient.options.size() - 1, QStringLiteral(" -c lock_timeout=200"));
    // A second connection holds the filing lock in an exclusive transaction, plus the migration
    // lock where the dialect has one. The module opens while both locks are held; the rollback
    // that frees them runs only after openDataModule returns.
    const auto openWhileLocked = [&](QString* notice) {
        SqlDatabase other;
        QString message;
        EXPECT_TRUE(other.open(m_settings, &message)) << message.toStdString();
        EXPECT_TRUE(other.beginExclusive(ExamStore::kFilingLock)) << other.lastError().toStdString();
        // An empty statement means the dialect has no migration lock, so there is nothing to take.
        if (const QString lock = other.dialect().migrationLockStatement(); !lock.isEmpty()) {
            EXPECT_TRUE(other.exec(lock, {DatabaseSchema::kMigrationLock}).ok);
        }
        auto m = openDataModule(impatient, &message);
        other.rollback();
        EXPECT_TRUE(m) << message.toStdString();
        if (m && notice)
            *notice = m->notice();
        return m != nullptr;
    };
    QString notice;
    ASSERT_TRUE(openWhileLocked(&notice));
    EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();

    {
        // Dropping the index and filing a repeat gives the next opening something to report, which
        // it still must do without waiting for a lock.
        auto m = openModule();
        ASSERT_TRUE(m);
        ASSERT_TRUE(
            m->database()
                .exec(QStringLiteral("DROP INDEX %1").arg(quotedName(DatabaseSchema::uniqueExamIndexName())))
                .ok);
        const qint64 ana = addPatient(*m, QStringLiteral("Ana"));
        addExam(*m, ana, QStringLiteral("202400001"));
        addExam(*m, ana, QStringLiteral("202400001"));
    }
    ASSERT_TRUE(openWhileLocked(&notice));
    EXPECT_TRUE(notice.contains(QStringLiteral("exame \"202400001\": 2 registros"))) << notice.toStdString();
}

// Every TEST_P above runs once per engine, and engineName labels each instance.
INSTANTIATE_TEST_SUITE_P(Engines, DatabaseTest, testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         engineName);

// Connection faults and the choice of engine.

TEST(DatabaseConnection, EmbeddedFileIsCreatedWithWalFullSyncAndForeignKeys)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/Quorvex.db"));
    QString message;
    auto m = openDataModule(DatabaseSettings::sqliteFile(path, DatabaseSettings::OpenMode::CreateIfMissing),
                            &message);
    ASSERT_TRUE(m) << message.toStdString();
    EXPECT_TRUE(QFile::exists(path));
    const struct
    {
        const char* pragma;
        QVariant value;
    } cases[] = {{"journal_mode", QStringLiteral("wal")}, {"synchronous", 2}, {"foreign_keys", 1}};
    for (const auto& c : cases) {
        const SqlResult r = m->database().exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(c.pragma)));
        ASSERT_TRUE(r.ok && !r.rows.isEmpty());
        EXPECT_EQ(r.rows.first().value(0).toString(), c.value.toString()) << c.pragma;
    }
}

// For each umask, the folders made are 0700 and the database files 0600. For example, umask 0002
// would usually leave files at 0664, but they are still 0600.
TEST(DatabaseConnection, NewDatabaseIsReadableByItsUserAlone)
{
    // The umask may take more away, never give more.
    const struct
    {
        mode_t umask;
        mode_t folder;
        mode_t file;
    } cases[] = {{0022, 0700, 0600}, {0002, 0700, 0600}, {0077, 0700, 0600}};
    // Keeps only the permission bits; a failed stat gives all ones, so a missing file can never
    // match.
    const auto mode = [](const QString& path) {
        struct stat st
        {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dados/clinica/Quorvex.db"));
        // The umask is restored right after the opening, so the rest of the process is not
        // affected.
        const mode_t previous = ::umask(c.umask);
        QString message;
        auto m = openDataModule(
            DatabaseSettings::sqliteFile(path, DatabaseSettings::OpenMode::CreateIfMissing), &message);
        ::umask(previous);
        ASSERT_TRUE(m) << message.toStdString();
        DataTable& p = m->TPaciente();
        // Posting a row makes the engine write, so the -wal and -shm files checked below exist.
        ASSERT_TRUE(p.open() && p.insert() && p.setText(QStringLiteral("Nome"), QStringLiteral("Ana")) &&
                    p.post());
        EXPECT_EQ(mode(dir.filePath(QStringLiteral("dados"))), c.folder) << std::oct << c.umask;
        EXPECT_EQ(mode(dir.filePath(QStringLiteral("dados/clinica"))), c.folder) << std::oct << c.umask;
        for (const QString& file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")})
            EXPECT_EQ(mode(file), c.file) << file.toStdString() << " umask " << std::oct << c.umask;
    }
}

// Checks that each unusable database gives null and a message with a reason after the prefix. The
// prefix is 22 characters long, so a size above 24 means at least three more characters.
TEST(DatabaseConnection, UnusableDatabasesAreReportedClearly)
{
    QTemporaryDir dir;
    const QString garbage = dir.filePath(QStringLiteral("garbage.db"));
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    // Nothing listens on port 1 of the loopback, nor on a socket in an empty folder.
    const int freePort = 1;
    DatabaseSettings down;
    down.postgres = true;
    down.host = QStringLiteral("127.0.0.1");
    down.port = freePort;
    down.name = QStringLiteral("quorvex");
    down.user = QStringLiteral("quorvex");
    DatabaseSettings downSocket = down;
    // Using a folder as the host points the connection at a socket inside that empty folder.
    downSocket.host = dir.path();

    const struct
    {
        const char* what;
        DatabaseSettings settings;
    } cases[] = {
        {"missing file", DatabaseSettings::sqliteFile(dir.filePath(QStringLiteral("none.db")),
                                                      DatabaseSettings::OpenMode::MustExist)},
        {"mistyped folder", DatabaseSettings::sqliteFile(dir.filePath(QStringLiteral("typo/Quorvex.db")),
                                                         DatabaseSettings::OpenMode::MustExist)},
        {"not a database", DatabaseSettings::sqliteFile(garbage, DatabaseSettings::OpenMode::MustExist)},
        {"a folder", DatabaseSettings::sqliteFile(dir.path(), DatabaseSettings::OpenMode::CreateIfMissing)},
        {"server down (TCP)", down},
        {"server down (socket)", downSocket},
    };
    for (const auto& c : cases) {
        QString message;
        EXPECT_EQ(openDataModule(c.settings, &message), nullptr) << c.what;
        EXPECT_TRUE(message.startsWith(QStringLiteral("Erro Banco de dados : ")) && message.size() > 24)
            << c.what << ": " << message.toStdString();
    }
    // With MustExist, the failed openings create neither the file nor the mistyped folder.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.db"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("typo"))));
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(4096, 'x')); // the damaged file is left as it was
}

// Checks how ini keys select the engine. With no Database keys it uses the default SQLite file,
// created if missing. A Database/Name picks that file, which must already exist. Driver QPSQL
// switches to Postgres with the given host, port, name and user.
TEST(DatabaseConnection, SettingsChooseTheEngine)
{
    // Test mode redirects QStandardPaths, so the default file path points to a test location and
    // not to the user's real data.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Quorvex.ini"));
    {
        QSettings s(ini, QSettings::IniFormat);
        // Only a non-database key is written, so the first read below sees an ini file without any
        // Database group.
        s.setValue(QStringLiteral("Form/Top"), 10);
    }
    {
        QSettings s(ini, QSettings::IniFormat);
        const DatabaseSettings d = DatabaseSettings::fromSettings(s);
        EXPECT_FALSE(d.postgres);
        EXPECT_EQ(d.file, DatabaseSettings::defaultSqliteFile());
        EXPECT_TRUE(d.file.endsWith(QStringLiteral("/Quorvex.db")));
        // Only the default file is made on first start.
        EXPECT_EQ(d.openMode, DatabaseSettings::OpenMode::CreateIfMissing);
    }
    {
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("Database/Name"), dir.filePath(QStringLiteral("clinica.db")));
    }
    {
        QSettings s(ini, QSettings::IniFormat);
        const DatabaseSettings d = DatabaseSettings::fromSettings(s);
        EXPECT_EQ(d.file, dir.filePath(QStringLiteral("clinica.db")));
        EXPECT_EQ(d.openMode, DatabaseSettings::OpenMode::MustExist);
    }
    {
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("Database/Driver"), QStringLiteral("QPSQL"));
        s.setValue(QStringLiteral("Database/Host"), QStringLiteral("db.clinica"));
        s.setValue(QStringLiteral("Database/Port"), 6543);
        s.setValue(QStringLiteral("Database/Name"), QStringLiteral("ecg"));
        s.setValue(QStringLiteral("Database/User"), QStringLiteral("recepcao"));
    }
    QSettings s(ini, QSettings::IniFormat);
    const DatabaseSettings d = DatabaseSettings::fromSettings(s);
    EXPECT_TRUE(d.postgres);
    EXPECT_EQ(d.host, QStringLiteral("db.clinica"));
    EXPECT_EQ(d.port, 6543);
    EXPECT_EQ(d.name, QStringLiteral("ecg"));
    EXPECT_EQ(d.user, QStringLiteral("recepcao"));
    // No options are set when the ini gives none.
    EXPECT_TRUE(d.options.isEmpty());
}

} // namespace
} // namespace quorvex
