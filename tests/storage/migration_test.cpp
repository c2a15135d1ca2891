/*
 * Checks the schema migrations and the databases made by earlier releases, on SQLite and
 * PostgreSQL. Released migration files are pinned by SHA-256 digest, every version up to
 * DatabaseSchema::kVersion needs a frozen file per engine, and the statement splitter and the
 * fresh schema's columns are checked against TableDef. Fixture databases from earlier releases are
 * loaded (a copied SQLite file, or a dump fed to psql) and then upgraded. The tests check that
 * every row is kept, that repeated exams are reported, and that the result matches a fresh
 * database's catalogue. Snapshots and catalogues turn database contents into sorted text lists,
 * and lines() joins them so a failure shows the two sides as they read.
 */
#include "databasefixture.h"
#include "platform/database.h"
#include "platform/postgresdialect.h"
#include "platform/qt/sqldatabase.h"
#include "platform/sqlitedialect.h"
#include "storage/databaseschema.h"
#include "storage/datamodule.h"
#include "storage/tableschema.h"

#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <tuple>

namespace quorvex {
namespace {

// One instance of each dialect, used by the checks that read migration files without opening a
// database.
const SqliteDialect kSqlite;
const PostgresDialect kPostgres;
const SqlDialect* const kEngines[] = {&kSqlite, &kPostgres};

// Lists compared as one text, an element a line (its own line feeds written as \n), so that a
// failure shows them as they read.
std::string lines(const QStringList& list)
{
    QStringList escaped;
    for (QString element : list)
        escaped.append(element.replace(QLatin1Char('\n'), QLatin1String("\\n")));
    return escaped.join(QLatin1Char('\n')).toStdString();
}

QString fixtureFolder(const char* name)
{
    // QStringLiteral needs a literal, so QUORVEX_TEST_DATA_DIR must expand to a string literal
    // that joins the one after it.
    return QStringLiteral(QUORVEX_TEST_DATA_DIR "/schema/") + QString::fromUtf8(name);
}

// --- The released migration files --------------------------------------------------------------

// Once a version has shipped, its text is what every clinic's database went through: its digest
// is pinned here, and a change to the schema is a new version with a new file pair.
struct ReleasedFile
{
    // File name under the compiled-in resource prefix :/quorvex/migrations/.
    const char* name;
    // Lowercase hex digest, the form toHex produces. Entries that carry the same digest must hold
    // the same bytes.
    const char* sha256;
};

// Lets GoogleTest print a case by its file name instead of the struct's raw bytes.
void PrintTo(const ReleasedFile& f, std::ostream* os)
{
    *os << f.name;
}

// One entry per file of versions 1 to 3 for each engine; a new released version adds its pair
// here.
const ReleasedFile kReleasedFiles[] = {
    {"0001-sqlite.sql", "652cd45b48ea2d3b38782694ccbba95e6d31f1fd343873e5fa41bca0a1fb12cb"},
    {"0001-postgres.sql", "bc6233ae29babe791aa6e6a5b2013a7acc9e90f943a8c7312a384f25f67c8d77"},
    {"0002-sqlite.sql", "19ea1ade730ae5d73cfd0928c3f0d73167a28ea1bb5ea133c11ebaea19fb2713"},
    {"0002-postgres.sql", "19ea1ade730ae5d73cfd0928c3f0d73167a28ea1bb5ea133c11ebaea19fb2713"},
    {"0003-sqlite.sql", "4820975cfb8f2c34d46bca2da7b3688a5b512c34af14b5c0eae9c7c59bf6aa64"},
    {"0003-postgres.sql", "4820975cfb8f2c34d46bca2da7b3688a5b512c34af14b5c0eae9c7c59bf6aa64"},
};

class ReleasedMigrationTest : public testing::TestWithParam<ReleasedFile>
{};

TEST_P(ReleasedMigrationTest, NeverChanges)
{
    QFile file(QStringLiteral(":/quorvex/migrations/") + QString::fromUtf8(GetParam().name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << GetParam().name << " is not compiled in";
    // The whole file is hashed as bytes, so any change to the text, even to whitespace or line
    // endings, changes the digest.
    const QByteArray digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(digest.toStdString(), GetParam().sha256)
        << GetParam().name
        << ": a released migration never changes: add a new version (a new file pair) instead";
}

INSTANTIATE_TEST_SUITE_P(Released, ReleasedMigrationTest, testing::ValuesIn(kReleasedFiles),
                         [](const testing::TestParamInfo<ReleasedFile>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 // The cast to unsigned char keeps std::isalnum defined for bytes
                                 // above 127.
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

// Every version from 1 to the current one needs a file for each engine. The file must start with
// the frozen marker and yield at least one statement.
TEST(MigrationFiles, EachVersionUpToTheCurrentHasAFilePairThatSaysItIsFrozen)
{
    for (const SqlDialect* engine : kEngines) {
        for (int version = 1; version <= DatabaseSchema::kVersion; ++version) {
            const QString path = DatabaseSchema::migrationFile(version, *engine);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString() << " is missing";
            const QString firstLine = QString::fromUtf8(file.readLine());
            EXPECT_TRUE(firstLine.startsWith(QStringLiteral("-- Released in ")) &&
                        firstLine.contains(QStringLiteral("never edit this file")))
                << path.toStdString() << " begins with " << firstLine.toStdString();
            EXPECT_FALSE(DatabaseSchema::migrationStatements(version, *engine).isEmpty())
                << path.toStdString();
        }
        // A file beyond the current version would never run.
        EXPECT_FALSE(QFile::exists(DatabaseSchema::migrationFile(DatabaseSchema::kVersion + 1, *engine)));
    }
}

// One input text for statementsOf and the statements it must yield, in order.
struct StatementsCase
{
    const char* name;
    const char* text;
    QStringList statements;
};

void PrintTo(const StatementsCase& c, std::ostream* os)
{
    *os << c.name;
}

class MigrationTextTest : public testing::TestWithParam<StatementsCase>
{};

// Compared as lines() text, so a failure shows both lists with their line feeds written as \n.
TEST_P(MigrationTextTest, StatementsEndAtALineEndingWithASemicolon)
{
    EXPECT_EQ(lines(DatabaseSchema::statementsOf(QString::fromUtf8(GetParam().text))),
              lines(GetParam().statements));
}

// The cases cover a leading comment, a statement over several lines with a blank line and a
// comment after it, a semicolon inside a line, a last statement with no semicolon, and a text of
// comments only.
INSTANTIATE_TEST_SUITE_P(
    Texts, MigrationTextTest,
    testing::Values(
        StatementsCase{"OneALine",
                       "-- Released in x\nCREATE TABLE a (b integer);\nCREATE INDEX c ON a (b);\n",
                       {"CREATE TABLE a (b integer)", "CREATE INDEX c ON a (b)"}},
        StatementsCase{
            "SpanningLinesKeepsThem",
            "CREATE TABLE a (\n    b integer,\n    c text\n);\n\n-- next\nINSERT INTO a VALUES (1, 'x');",
            {"CREATE TABLE a (\n    b integer,\n    c text\n)", "INSERT INTO a VALUES (1, 'x')"}},
        StatementsCase{"SemicolonInsideALineDoesNotEndIt",
                       "INSERT INTO a VALUES ('x;y');\n",
                       {"INSERT INTO a VALUES ('x;y')"}},
        StatementsCase{"LastStatementWithoutItsSemicolonStillRuns",
                       "CREATE TABLE a (b integer)\n",
                       {"CREATE TABLE a (b integer)"}},
        StatementsCase{"OnlyComments", "-- Released in x\n-- nothing\n\n", {}}),
    [](const testing::TestParamInfo<StatementsCase>& info) { return std::string(info.param.name); });

// The columns the store reads and writes (TableDef, from the exam field table) are those the
// frozen migrations make, each with the type its kind and width give on the engine.
QString expectedColumn(const ColumnDef& c, bool pg)
{
    // Builds the same text that columnsAsMade reads back. On PostgreSQL that is the
    // information_schema type, with width, precision, collation and identity. On SQLite it is the
    // declared type, with " key" for the primary key. For example, a Text column of width 40 named
    // Nome gives "Nome character varying(40) collate C" on PostgreSQL and "Nome TEXT" on SQLite.
    QString type;
    switch (c.kind) {
    case ColumnKind::Counter:
        type = pg ? QStringLiteral("integer identity") : QStringLiteral("INTEGER key");
        break;
    case ColumnKind::Integer:
        type = pg ? QStringLiteral("integer") : QStringLiteral("INTEGER");
        break;
    case ColumnKind::Text:
        type = pg ? QStringLiteral("character varying(%1) collate C").arg(c.width) : QStringLiteral("TEXT");
        break;
    case ColumnKind::Memo:
        type = pg ? QStringLiteral("text collate C") : QStringLiteral("TEXT");
        break;
    case ColumnKind::Date:
        type = pg ? QStringLiteral("date") : QStringLiteral("TEXT");
        break;
    case ColumnKind::Time:
        // The "(0)" matches the datetime_precision that columnsAsMade adds for every type starting
        // with "time".
        type = pg ? QStringLiteral("time without time zone(0)") : QStringLiteral("TEXT");
        break;
    case ColumnKind::Bytes:
        type = pg ? QStringLiteral("bytea") : QStringLiteral("BLOB");
        break;
    }
    return c.name + QLatin1Char(' ') + type;
}

// Each column as name and type (SQLite's declared type in capitals: it ignores case).
QStringList columnsAsMade(Database& db, const QString& table)
{
    QStringList out;
    // Each column is read as name and data_type, plus the extras that are set: the maximum length
    // (varchar only), the time precision, the collation, and " identity" when is_identity is YES.
    if (onPostgres(db)) {
        const SqlResult r = db.exec(
            QStringLiteral("SELECT column_name, data_type, character_maximum_length, datetime_precision, "
                           "collation_name, is_identity FROM information_schema.columns WHERE table_schema = "
                           "current_schema() AND table_name = ? ORDER BY ordinal_position"),
            {table});
        EXPECT_TRUE(r.ok) << db.lastError().toStdString();
        for (const QVariantList& row : r.rows) {
            QString text = row[0].toString() + QLatin1Char(' ') + row[1].toString();
            if (!row[2].isNull())
                text += QStringLiteral("(%1)").arg(row[2].toInt());
            if (row[1].toString().startsWith(QLatin1String("time")))
                text += QStringLiteral("(%1)").arg(row[3].toInt());
            if (!row[4].isNull())
                text += QStringLiteral(" collate ") + row[4].toString();
            if (row[5].toString() == QLatin1String("YES"))
                text += QStringLiteral(" identity");
            out.append(text);
        }
        return out;
    }
    const SqlResult r =
        db.exec(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid"), {table});
    EXPECT_TRUE(r.ok) << db.lastError().toStdString();
    for (const QVariantList& row : r.rows)
        out.append(row[0].toString() + QLatin1Char(' ') + row[1].toString().toUpper() +
                   (row[2].toInt() ? QStringLiteral(" key") : QString()));
    return out;
}

class FreshSchemaTest : public DatabaseFixture
{};

// A module opened on an empty database runs every migration; the columns it makes in each of the
// three tables must equal what its TableDef implies.
TEST_P(FreshSchemaTest, HasTheColumnsOfTheFieldTable)
{
    auto m = openModule();
    ASSERT_TRUE(m);
    for (const TableDef* t : {&TableDef::cadastro(), &TableDef::paciente(), &TableDef::usuarios()}) {
        QStringList expected;
        for (const ColumnDef& c : t->columns)
            expected.append(expectedColumn(c, onPostgres(m->database())));
        EXPECT_EQ(lines(columnsAsMade(m->database(), t->name)), lines(expected))
            << t->name.toStdString() << ": a column of the field table needs a new schema version";
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, FreshSchemaTest, testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         engineName);

// --- Fixture databases made by earlier releases ---------------------------------------------------

// A folder of tests/data/schema, made by tools/schema-fixtures/make-fixtures.sh with the command
// line of the release named (its README says what it holds).
struct SchemaFixture
{
    const char* name;
    int version; // the schema version of that release
    // Expected row counts of Cadastro, Paciente and Usuarios in the fixture.
    int patients;
    int exams;
    int users;
    // Whether today's program enforces one exam number per patient after opening it, and what it
    // tells at the first and at the next opening (UTF-8).
    bool enforced;
    const char* notice;
    const char* noticeAgain;
};

void PrintTo(const SchemaFixture& f, std::ostream* os)
{
    *os << f.name;
}

// What today's program says of the fixtures' repeated exams and homonyms.
constexpr char kHomonyms[] =
    "Aviso: o mesmo exame em pacientes diferentes de mesmo nome (mantidos; nenhum registro foi apagado):\n"
    "  Maria da Silva, exame \"202400044\": 2 pacientes";
// The notice for an exam entered twice for one patient, followed by the homonym notice.
constexpr char kRepeatedAndHomonyms[] =
    "Aviso: exames repetidos no mesmo paciente (mantidos; nenhum registro foi apagado):\n"
    "  paciente 1 (José Antônio da Conceição), exame \"202400042\": 2 registros\n"
    "Aviso: o mesmo exame em pacientes diferentes de mesmo nome (mantidos; nenhum registro foi apagado):\n"
    "  Maria da Silva, exame \"202400044\": 2 pacientes";

// Two version-1 fixtures, one with an exam repeated (6 exams against 5). The repeated one keeps
// being reported and never gets the unique index; the other is reported only at its first opening.
// The later fixtures report nothing.
const SchemaFixture kFixtures[] = {
    // Every exam once; the homonyms are reported once, when the rule starts to be enforced.
    {"v1-ee7be9c", 1, 4, 5, 3, true, kHomonyms, ""},
    // José's first exam twice: kept and reported at every opening, nothing enforced.
    {"v1-ee7be9c-repeated", 1, 4, 6, 3, false, kRepeatedAndHomonyms, kRepeatedAndHomonyms},
    // Enforced since that release's first opening.
    {"v2-0f91834", 2, 4, 5, 3, true, "", ""},
    {"v3-ec59518", 3, 4, 5, 3, true, "", ""},
};

// The stored rows of some tables, each cell as type and text (a byte string by size and digest),
// each table's rows in a fixed order.
struct Snapshot
{
    // Column names read per table, in the order their cells appear in each row.
    QMap<QString, QStringList> columns;
    // Each table's rows as cell texts, sorted so that engine return order does not matter.
    QMap<QString, QList<QStringList>> rows;
};

QString cellText(const QVariant& v)
{
    // The type name is prefixed to every cell, so the integer 1 and the text "1" differ (for
    // example "int 1" against "QString 1"). Byte strings are kept as size and digest, dates in ISO
    // form, and times with milliseconds.
    if (v.isNull())
        return QStringLiteral("NULL");
    QString text;
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        text = QStringLiteral("%1 bytes, sha256 %2")
                   .arg(v.toByteArray().size())
                   .arg(QString::fromLatin1(
                       QCryptographicHash::hash(v.toByteArray(), QCryptographicHash::Sha256).toHex()));
        break;
    case QMetaType::QDate:
        text = v.toDate().toString(Qt::ISODate);
        break;
    case QMetaType::QTime:
        text = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
        break;
    default:
        text = v.toString();
    }
    return QString::fromUtf8(v.metaType().name()) + QStringLiteral(" ") + text;
}

// Takes the value at index from each result row, as text.
QStringList column(Database& db, const QString& sql, const QVariantList& values = {}, int index = 0)
{
    QStringList out;
    for (const QVariantList& row : db.exec(sql, values).rows)
        out.append(row.value(index).toString());
    return out;
}

// On PostgreSQL only base tables of the current schema; on SQLite every table in sqlite_master,
// sqlite_sequence included.
QStringList tablesOf(Database& db)
{
    return onPostgres(db)
               ? column(db, QStringLiteral(
                                "SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                "current_schema() AND table_type = 'BASE TABLE' ORDER BY 1"))
               : column(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY 1"));
}

QStringList columnsOf(Database& db, const QString& table)
{
    return onPostgres(db)
               ? column(
                     db,
                     QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = "
                                    "current_schema() AND table_name = ? ORDER BY ordinal_position"),
                     {table})
               : column(db, QStringLiteral("PRAGMA table_info(%1)").arg(quotedName(table)), {}, 1);
}

// Every table of the database, or the tables and columns of `shape` only.
Snapshot snapshot(Database& db, const Snapshot* shape = nullptr)
{
    Snapshot s;
    for (const QString& table : shape ? shape->columns.keys() : tablesOf(db))
        s.columns[table] = shape ? shape->columns[table] : columnsOf(db, table);
    for (auto it = s.columns.cbegin(); it != s.columns.cend(); ++it) {
        QStringList names;
        for (const QString& c : it.value())
            names.append(quotedName(c));
        const SqlResult r = db.exec(
            QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), quotedName(it.key())));
        EXPECT_TRUE(r.ok) << it.key().toStdString() << ": " << db.lastError().toStdString();
        QList<QStringList>& rows = s.rows[it.key()];
        for (const QVariantList& row : r.rows) {
            QStringList cells;
            for (const QVariant& v : row)
                cells.append(cellText(v));
            rows.append(cells);
        }
        // Rows are joined with a NUL character between cells, so rows compare cell by cell as long
        // as no cell holds one.
        std::sort(rows.begin(), rows.end(), [](const QStringList& a, const QStringList& b) {
            return a.join(QChar(0)) < b.join(QChar(0));
        });
    }
    return s;
}

// Column by column: the first difference of each table, named.
void expectSameRows(const Snapshot& before, const Snapshot& after)
{
    for (auto it = before.rows.cbegin(); it != before.rows.cend(); ++it) {
        const std::string table = it.key().toStdString();
        const QList<QStringList>& was = it.value();
        // A table missing after gives an empty list, so its row count fails.
        const QList<QStringList> now = after.rows.value(it.key());
        ASSERT_EQ(now.size(), was.size()) << "rows of " << table;
        const QStringList names = before.columns[it.key()];
        for (qsizetype r = 0; r < was.size(); ++r) {
            for (qsizetype c = 0; c < names.size(); ++c) {
                if (now[r].value(c) != was[r].value(c)) {
                    ADD_FAILURE() << table << ", row " << was[r].value(0).toStdString() << ", column "
                                  << names[c].toStdString() << ": was " << was[r].value(c).toStdString()
                                  << ", is " << now[r].value(c).toStdString();
                    return;
                }
            }
        }
    }
}

// Tables with their columns (name, type, collation, nullability, default, key) and indexes,
// without the names of the schema or of the database they live in.
QStringList catalogue(Database& db)
{
    QStringList out;
    const auto add = [&](const QString& what, const QString& sql) {
        const SqlResult r = db.exec(sql);
        EXPECT_TRUE(r.ok) << what.toStdString() << ": " << db.lastError().toStdString();
        for (const QVariantList& row : r.rows) {
            QStringList cells;
            for (const QVariant& v : row)
                cells.append(v.isNull() ? QStringLiteral("NULL") : v.toString());
            out.append(what + QStringLiteral(" ") + cells.join(QStringLiteral(" | ")));
        }
    };
    if (onPostgres(db)) {
        add(QStringLiteral("column"),
            QStringLiteral(
                "SELECT table_name, ordinal_position, column_name, data_type, character_maximum_length, "
                "collation_name, is_nullable, column_default, is_identity, identity_generation "
                "FROM information_schema.columns WHERE table_schema = current_schema() "
                "ORDER BY table_name, ordinal_position"));
        add(QStringLiteral("index"),
            QStringLiteral(
                "SELECT tablename, indexname, replace(indexdef, ' ON ' || current_schema() || '.', ' ON ') "
                "FROM pg_indexes WHERE schemaname = current_schema() ORDER BY indexname"));
        add(QStringLiteral("constraint"),
            QStringLiteral(
                "SELECT cl.relname, co.conname, co.contype, pg_get_constraintdef(co.oid) "
                "FROM pg_constraint co JOIN pg_class cl ON cl.oid = co.conrelid "
                "JOIN pg_namespace n ON n.oid = cl.relnamespace WHERE n.nspname = current_schema() "
                "ORDER BY 1, 2"));
        add(QStringLiteral("sequence"),
            QStringLiteral("SELECT sequencename, data_type, start_value, increment_by FROM pg_sequences "
                           "WHERE schemaname = current_schema() ORDER BY 1"));
    } else {
        // SQLite keeps each CREATE statement's text, collations included.
        add(QStringLiteral("object"), QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                                     "ORDER BY type, name"));
        for (const QString& table : tablesOf(db)) {
            add(QStringLiteral("column ") + table,
                QStringLiteral(
                    "SELECT cid, name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('%1')")
                    .arg(table));
        }
    }
    return out;
}

// Rows with no sql, such as automatic indexes, are left out.
QStringList sqliteCreateStatements(Database& db)
{
    return column(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY name"));
}

class SchemaFixtureTest : public EngineDatabaseFixture,
                          public testing::WithParamInterface<std::tuple<TestEngine, SchemaFixture>>
{
protected:
    // The engine comes from the first element of the test's parameter tuple.
    void SetUp() override { setUpDatabase(std::get<0>(GetParam())); }

    void TearDown() override
    {
        // Drops the extra schema that freshSettings made. The connection omits the options that
        // would select that schema, and CASCADE removes its tables as well.
        if (!m_freshSchema.isEmpty()) {
            SqlDatabase admin;
            DatabaseSettings settings = m_settings;
            settings.options.clear();
            if (admin.open(settings, nullptr))
                admin.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_freshSchema));
        }
        EngineDatabaseFixture::TearDown();
    }

    const SchemaFixture& fixture() const { return std::get<1>(GetParam()); }
    bool postgres() const { return std::get<0>(GetParam()) == TestEngine::Postgres; }
    QString folder() const { return fixtureFolder(fixture().name); }

    // The fixture's database where the settings point: a copy of the SQLite file, or the dump
    // read into the test's own schema by psql.
    testing::AssertionResult load()
    {
        if (!postgres()) {
            // QFile::copy keeps the source's permissions, so owner read and write are set
            // afterwards to let the upgrade write to the copy.
            if (!QFile::copy(folder() + QStringLiteral("/quorvex.db"), m_settings.file))
                return testing::AssertionFailure() << "cannot copy " << folder().toStdString();
            QFile::setPermissions(m_settings.file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return testing::AssertionSuccess();
        }
        QFile dump(folder() + QStringLiteral("/postgres.sql"));
        if (!dump.open(QIODevice::ReadOnly))
            return testing::AssertionFailure() << "cannot read " << dump.fileName().toStdString();
        // The dump creates schema public and names it before every table; here the schema is the
        // test's, made already. Its \restrict lines, a guard that only newer psql knows, go too.
        QStringList kept;
        for (const QString& line : QString::fromUtf8(dump.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("\\restrict")) ||
                line.startsWith(QLatin1String("\\unrestrict")) ||
                line == QLatin1String("CREATE SCHEMA public;") ||
                line.startsWith(QLatin1String("COMMENT ON SCHEMA public ")))
                continue;
            kept.append(line);
        }
        QString sql = kept.join(QLatin1Char('\n'));
        // Points every schema-qualified name at the test's schema instead of public.
        sql.replace(QStringLiteral("public.\""), m_schema + QStringLiteral(".\""));
        // Looks in the listed directory first, then on PATH.
        QString psql = QStandardPaths::findExecutable(QStringLiteral("psql"),
                                                      {QStringLiteral("/usr/lib/postgresql/15/bin")});
        if (psql.isEmpty())
            psql = QStandardPaths::findExecutable(QStringLiteral("psql"));
        if (psql.isEmpty())
            return testing::AssertionFailure() << "psql not found";
        QProcess process;
        // -X skips the user's startup file, ON_ERROR_STOP makes the first failing statement end
        // psql with a nonzero code, and -f - reads the script from standard input.
        process.start(psql, {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                             QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), m_settings.host,
                             QStringLiteral("-p"), QString::number(m_settings.port), QStringLiteral("-U"),
                             m_settings.user, QStringLiteral("-d"), m_settings.name, QStringLiteral("-f"),
                             QStringLiteral("-")});
        if (!process.waitForStarted())
            return testing::AssertionFailure() << "psql did not start";
        process.write(sql.toUtf8());
        process.closeWriteChannel();
        // Waits at most 120000 ms, two minutes. A timeout, a crash or a nonzero exit fails the
        // load and returns psql's error output.
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
            return testing::AssertionFailure() << "psql: " << process.readAllStandardError().toStdString();
        return testing::AssertionSuccess();
    }

    // A new, empty database beside the fixture's: another file, or another schema.
    DatabaseSettings freshSettings()
    {
        // SQLite gets a new file in the test's directory. PostgreSQL gets a new schema, named
        // after the test's schema, whose name is kept for TearDown and selected through
        // search_path.
        DatabaseSettings settings = m_settings;
        if (!postgres()) {
            settings.file = m_dir.filePath(QStringLiteral("Fresh.db"));
            return settings;
        }
        m_freshSchema = m_schema + QStringLiteral("_fresh");
        SqlDatabase admin;
        settings.options.clear();
        EXPECT_TRUE(admin.open(settings, nullptr));
        EXPECT_TRUE(admin.exec(QStringLiteral("CREATE SCHEMA %1").arg(m_freshSchema)).ok)
            << admin.lastError().toStdString();
        settings.options = QStringLiteral("options='-c search_path=%1'").arg(m_freshSchema);
        return settings;
    }

    std::unique_ptr<DataModule> open(const DatabaseSettings& settings)
    {
        QString message;
        // A module that fails to open records the failure and returns null; callers ASSERT on it.
        std::unique_ptr<DataModule> module = openDataModule(settings, &message);
        EXPECT_TRUE(module) << message.toStdString();
        return module;
    }

    bool uniqueIndexPresent(Database& db)
    {
        const SqlResult r =
            onPostgres(db)
                ? db.exec(
                      QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() "
                                     "AND indexname = ?"),
                      {DatabaseSchema::uniqueExamIndexName()})
                : db.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?"),
                          {DatabaseSchema::uniqueExamIndexName()});
        // True only when the query succeeds and exactly one index has that name.
        return r.ok && r.rows.value(0).value(0).toInt() == 1;
    }

    QString m_freshSchema;
};

// The fixture holds what its release made, and that release ran the frozen statements of every
// version up to its own: SQLite keeps each CREATE as it was given, the server's log each statement.
TEST_P(SchemaFixtureTest, WasMadeWithTheFrozenStatements)
{
    // Row counts and the stored version must match what the fixture's release made.
    ASSERT_TRUE(load());
    SqlDatabase db;
    ASSERT_TRUE(db.open(m_settings, nullptr));
    EXPECT_EQ(DatabaseSchema::storedVersion(db), fixture().version);
    const auto count = [&](const char* table) {
        return db.exec(QStringLiteral("SELECT count(*) FROM %1").arg(quotedName(QString::fromUtf8(table))))
            .rows.value(0)
            .value(0)
            .toInt();
    };
    EXPECT_EQ(count("Cadastro"), fixture().patients);
    EXPECT_EQ(count("Paciente"), fixture().exams);
    EXPECT_EQ(count("Usuarios"), fixture().users);

    if (!postgres()) {
        // Collects the CREATE statements of each frozen version up to the fixture's. Both lists
        // are sorted before comparing, because sqlite_master is read by name.
        QStringList frozen;
        for (int version = 1; version <= fixture().version; ++version) {
            for (const QString& statement : DatabaseSchema::migrationStatements(version, kSqlite)) {
                if (statement.startsWith(QLatin1String("CREATE ")))
                    frozen.append(statement);
            }
        }
        QStringList made = sqliteCreateStatements(db);
        // Made outside the versions: the version table, SQLite's counters and the exam-number rule.
        for (const QString& own :
             {QStringLiteral("CREATE TABLE \"SchemaVersion\" (\"Versao\" integer NOT NULL)"),
              QStringLiteral("CREATE TABLE sqlite_sequence(name,seq)"),
              QStringLiteral("CREATE UNIQUE INDEX \"Paciente_idPaciente_Exame_unico\" ON \"Paciente\" "
                             "(\"idPaciente\", COALESCE(\"Exame\", ''))")})
            made.removeAll(own);
        frozen.sort();
        made.sort();
        EXPECT_EQ(lines(made), lines(frozen));
        return;
    }
    // The PostgreSQL fixture comes with a log of the statements each version ran, under "--
    // version N" headings.
    QFile log(folder() + QStringLiteral("/migrations.postgres.sql"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList sections =
        QString::fromUtf8(log.readAll())
            .split(QRegularExpression(QStringLiteral("^-- version "), QRegularExpression::MultilineOption));
    // The split leaves the text before the first heading as section 0, so a version-2 fixture has
    // 3 sections.
    ASSERT_EQ(sections.size(), fixture().version + 1) << "one section per version after the heading";
    for (int version = 1; version <= fixture().version; ++version) {
        QString section = sections[version];
        EXPECT_TRUE(section.startsWith(QString::number(version) + QLatin1Char('\n')));
        // Drops the heading's number line so that only the statements are compared.
        section = section.mid(section.indexOf(QLatin1Char('\n')) + 1);
        EXPECT_EQ(lines(DatabaseSchema::statementsOf(section)),
                  lines(DatabaseSchema::migrationStatements(version, kPostgres)))
            << "version " << version;
    }
}

TEST_P(SchemaFixtureTest, UpgradesAndKeepsEveryRow)
{
    ASSERT_TRUE(load());
    Snapshot before;
    {
        SqlDatabase db;
        ASSERT_TRUE(db.open(m_settings, nullptr));
        before = snapshot(db);
    }
    ASSERT_TRUE(before.rows.contains(QStringLiteral("Paciente")));
    auto upgraded = open(m_settings);
    ASSERT_TRUE(upgraded);
    Database& db = upgraded->database();
    EXPECT_EQ(DatabaseSchema::storedVersion(db), DatabaseSchema::kVersion);
    // Read with the old shape only, so the new tables and columns the upgrade adds are left out.
    Snapshot after = snapshot(db, &before);
    // Only the version table gains the rows of the versions applied.
    QList<QStringList>& versions = after.rows[QStringLiteral("SchemaVersion")];
    versions.removeIf([&](const QStringList& row) {
        // The last word of a cell such as "int 3" is the version number. Rows above the fixture's
        // version are the ones the upgrade added, so they are dropped before comparing.
        return row.size() == 1 && row[0].section(QLatin1Char(' '), -1).toInt() > fixture().version;
    });
    expectSameRows(before, after);

    // The tables of later versions hold what they hold in a new database.
    auto fresh = open(freshSettings());
    ASSERT_TRUE(fresh);
    Snapshot added;
    // Tables present after the upgrade but not before must hold the same rows as in a fresh
    // database. sqlite_sequence is left out because it holds the counters of kept rows.
    for (const QString& table : tablesOf(db)) {
        if (!before.columns.contains(table) && table != QLatin1String("sqlite_sequence"))
            added.columns[table] = columnsOf(db, table);
    }
    expectSameRows(snapshot(fresh->database(), &added), snapshot(db, &added));
}

// Each fixture is opened twice: the notice of the first and of the second opening, and whether the
// unique exam index exists after each, must match the fixture's entry.
TEST_P(SchemaFixtureTest, RepeatedExamsAreReportedAsBefore)
{
    ASSERT_TRUE(load());
    {
        // The block closes the first module before the second opening.
        auto m = open(m_settings);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->notice().toStdString(), fixture().notice);
        EXPECT_EQ(uniqueIndexPresent(m->database()), fixture().enforced);
    }
    auto m = open(m_settings);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->notice().toStdString(), fixture().noticeAgain);
    EXPECT_EQ(uniqueIndexPresent(m->database()), fixture().enforced);
}

TEST_P(SchemaFixtureTest, UpgradedSchemaIsANewDatabasesAndNewRowsGetNewKeys)
{
    ASSERT_TRUE(load());
    auto upgraded = open(m_settings);
    ASSERT_TRUE(upgraded);
    auto fresh = open(freshSettings());
    ASSERT_TRUE(fresh);
    QStringList expected = catalogue(fresh->database());
    QStringList actual = catalogue(upgraded->database());
    // While repeated exams remain, the upgraded database has no unique exam index, so it is
    // removed from the fresh catalogue before comparing.
    if (!fixture().enforced) {
        // The one difference while repeated exams remain.
        expected.erase(std::remove_if(expected.begin(), expected.end(),
                                      [](const QString& line) {
                                          return line.contains(DatabaseSchema::uniqueExamIndexName());
                                      }),
                       expected.end());
    }
    EXPECT_EQ(lines(actual), lines(expected));

    // New rows get keys after the fixture's, from the counters the fixture kept.
    DataTable& patients = upgraded->TPaciente();
    ASSERT_TRUE(patients.open());
    ASSERT_TRUE(patients.insert());
    ASSERT_TRUE(patients.setText(QStringLiteral("Nome"), QStringLiteral("Paciente Novo")));
    ASSERT_TRUE(patients.post()) << patients.lastError().toStdString();
    // The fixture's counters carry on, so a fixture of 4 patients gives the new patient key 5.
    EXPECT_EQ(patients.currentKey(), fixture().patients + 1);
    DataTable& exams = upgraded->TExames();
    ASSERT_TRUE(exams.insert());
    // The exam is linked to the new patient. Its key must likewise follow the fixture's exam
    // count: 5 gives 6, and 6 in the repeated fixture gives 7.
    ASSERT_TRUE(exams.setInteger(QStringLiteral("idPaciente"), patients.currentKey()));
    ASSERT_TRUE(exams.setText(QStringLiteral("Exame"), QStringLiteral("202500001")));
    ASSERT_TRUE(exams.post()) << exams.lastError().toStdString();
    EXPECT_EQ(exams.currentKey(), fixture().exams + 1);
}

// Two engines times four fixtures gives eight instances, named for example
// "SQLite_v1_ee7be9c_repeated".
INSTANTIATE_TEST_SUITE_P(Releases, SchemaFixtureTest,
                         testing::Combine(testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                                          testing::ValuesIn(kFixtures)),
                         [](const testing::TestParamInfo<std::tuple<TestEngine, SchemaFixture>>& info) {
                             std::string name =
                                 std::string(std::get<0>(info.param) == TestEngine::Sqlite ? "SQLite_"
                                                                                           : "PostgreSQL_") +
                                 std::get<1>(info.param).name;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

} // namespace
} // namespace quorvex
