/*
 * Checks the SQLite and PostgreSQL dialects through their shared SqlDialect interface in three
 * ways: which error codes count as a busy lock worth retrying, which column type each field kind
 * maps to, and which statements an exclusive transaction and its locks run. Each parameterised
 * suite names its engine with the Engine value, and dialectOf turns it into a dialect, so one test
 * body runs for both engines. The column test compares the dialect's types with the text of that
 * dialect's first migration script, read from the source tree. Both dialects are single const
 * objects shared by every test.
 */
#include "platform/postgresdialect.h"
#include "platform/sqlitedialect.h"

#include <QFile>

#include <gtest/gtest.h>

#include <ostream>
#include <tuple>

namespace quorvex {
namespace {

// One instance of each dialect, used by every test. dialectOf returns references to these, so test
// parameters can stay plain enum values.
const SqliteDialect kSqlite;
const PostgresDialect kPostgres;

// Test parameters carry this enum rather than a dialect pointer. dialectOf turns it into the
// dialect object and nameOf into the label used in test names.
enum class Engine
{
    Sqlite,
    Postgres
};

// With only two enumerators, every value other than Sqlite gives the PostgreSQL dialect.
const SqlDialect& dialectOf(Engine engine)
{
    if (engine == Engine::Sqlite)
        return kSqlite;
    return kPostgres;
}

// Also forms the prefix of generated test names, so Postgres with code 40P01 is named
// PostgreSQL_40P01.
const char* nameOf(Engine engine)
{
    return engine == Engine::Sqlite ? "SQLite" : "PostgreSQL";
}

// --- Which failures are a busy lock -------------------------------------------------------------

struct ErrorCase
{
    Engine engine;
    // The error code as the text that isBusy receives: a number for SQLite, a five-character
    // SQLSTATE for PostgreSQL, or empty for no code.
    const char* code;
    bool busy;
};

// gtest calls this to show a parameter in failure messages, printing e.g. SQLite '517' instead of
// the struct's raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << nameOf(c.engine) << " '" << c.code << "'";
}

class BusyErrorTest : public testing::TestWithParam<ErrorCase>
{};

// A busy lock may succeed when tried again a little later; a broken rule or a fault never will.
TEST_P(BusyErrorTest, OnlyALockHeldElsewhereOrAGivenUpConflictIsBusy)
{
    const ErrorCase& c = GetParam();
    // Latin-1 is enough here because every code in the list is ASCII.
    EXPECT_EQ(dialectOf(c.engine).isBusy(QString::fromLatin1(c.code)), c.busy);
}

// Each engine also gets the other engine's busy code and an empty code, all expected false, so
// SQLite must not treat 55P03 as busy and PostgreSQL must not treat 5. The extended SQLite codes
// differ from their primary code only above the low byte: 261 = 256 + 5 must be busy, while 2067 =
// 2048 + 19 must not be.
INSTANTIATE_TEST_SUITE_P(Codes, BusyErrorTest,
                         testing::Values(
                             // SQLite's primary codes, and extended codes built on them.
                             ErrorCase{Engine::Sqlite, "5", true},     // BUSY
                             ErrorCase{Engine::Sqlite, "6", true},     // LOCKED
                             ErrorCase{Engine::Sqlite, "261", true},   // BUSY_RECOVERY
                             ErrorCase{Engine::Sqlite, "517", true},   // BUSY_SNAPSHOT
                             ErrorCase{Engine::Sqlite, "262", true},   // LOCKED_SHAREDCACHE
                             ErrorCase{Engine::Sqlite, "19", false},   // CONSTRAINT
                             ErrorCase{Engine::Sqlite, "2067", false}, // CONSTRAINT_UNIQUE
                             ErrorCase{Engine::Sqlite, "8", false},    // READONLY
                             ErrorCase{Engine::Sqlite, "1", false},    // ERROR
                             ErrorCase{Engine::Sqlite, "", false}, ErrorCase{Engine::Sqlite, "55P03", false},
                             // PostgreSQL's SQLSTATE.
                             ErrorCase{Engine::Postgres, "55P03", true},  // lock_not_available
                             ErrorCase{Engine::Postgres, "40P01", true},  // deadlock_detected
                             ErrorCase{Engine::Postgres, "40001", true},  // serialization_failure
                             ErrorCase{Engine::Postgres, "23505", false}, // unique_violation
                             ErrorCase{Engine::Postgres, "23503", false}, // foreign_key_violation
                             ErrorCase{Engine::Postgres, "25006", false}, // read_only_sql_transaction
                             ErrorCase{Engine::Postgres, "57P01", false}, // admin_shutdown
                             ErrorCase{Engine::Postgres, "5", false}, ErrorCase{Engine::Postgres, "", false}),
                         [](const testing::TestParamInfo<ErrorCase>& info) {
                             // gtest names may hold only letters, digits and underscores and must
                             // not be empty, so an empty code becomes none, giving SQLite_none.
                             // The engine prefix keeps the two 55P03 cases apart.
                             std::string code = info.param.code;
                             return std::string(nameOf(info.param.engine)) + "_" +
                                    (code.empty() ? std::string("none") : code);
                         });

// --- Column types, as the frozen migrations declare them -------------------------------------------

// A column of each kind in the first schema version, as the program's field table describes it.
struct ColumnCase
{
    // kind and width are passed unchanged to columnType, and a width of 0 is used for kinds
    // without a length.
    ColumnKind kind;
    int width;
    // The column's name exactly as the script spells it; it is searched for inside double quotes,
    // so case matters.
    const char* column;
};

void PrintTo(const ColumnCase& c, std::ostream* os)
{
    *os << c.column;
}

// Each test gets an engine paired with a column, so the ten columns run against both engines.
class ColumnTypeTest : public testing::TestWithParam<std::tuple<Engine, ColumnCase>>
{};

// A new schema version declares its columns with the dialect's types, as the released ones did.
TEST_P(ColumnTypeTest, IsTheTypeTheReleasedMigrationDeclares)
{
    const auto& [engine, c] = GetParam();
    const SqlDialect& dialect = dialectOf(engine);
    // The file name ends with the dialect's migrationName, so each dialect is checked against its
    // own first migration, reached from the test data directory.
    QFile file(QStringLiteral(QUORVEX_TEST_DATA_DIR "/../../src/storage/migrations/0001-%1.sql")
                   .arg(dialect.migrationName()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    // The expected declaration is the quoted column name, a single space, then whatever columnType
    // gives for the kind and width.
    const QString declared = QLatin1Char('"') + QString::fromUtf8(c.column) + QStringLiteral("\" ") +
                             dialect.columnType(c.kind, c.width);
    // Requiring a comma, closing parenthesis or space after the type stops a prefix from matching.
    // Without it, a generated type that only begins the script's declared type would pass.
    const bool found = text.contains(declared + QLatin1Char(',')) ||
                       text.contains(declared + QLatin1Char(')')) ||
                       text.contains(declared + QLatin1Char(' '));
    EXPECT_TRUE(found) << declared.toStdString() << " is not in " << file.fileName().toStdString();
}

// Combine forms every engine and column pair, giving names such as SQLite_Nome and
// PostgreSQL_Curva.
INSTANTIATE_TEST_SUITE_P(Kinds, ColumnTypeTest,
                         testing::Combine(testing::Values(Engine::Sqlite, Engine::Postgres),
                                          testing::Values(ColumnCase{ColumnKind::Counter, 0, "Registro"},
                                                          ColumnCase{ColumnKind::Integer, 0, "Ponto0"},
                                                          ColumnCase{ColumnKind::Integer, 0, "idPaciente"},
                                                          ColumnCase{ColumnKind::Text, 50, "Nome"},
                                                          ColumnCase{ColumnKind::Text, 12, "QTc"},
                                                          ColumnCase{ColumnKind::Text, 255, "Senha"},
                                                          ColumnCase{ColumnKind::Memo, 0, "Laudo"},
                                                          ColumnCase{ColumnKind::Date, 0, "Nascimento"},
                                                          ColumnCase{ColumnKind::Time, 0, "HoraLaudo"},
                                                          ColumnCase{ColumnKind::Bytes, 0, "Curva"})),
                         [](const testing::TestParamInfo<std::tuple<Engine, ColumnCase>>& info) {
                             return std::string(nameOf(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).column;
                         });

// --- Transactions ------------------------------------------------------------------------------------

// The isolation level can only be set by a transaction's first statement: a nested exclusive begin
// only takes its lock. Each lock statement binds its key and nothing else.
TEST(ExclusiveTransaction, SetsTheIsolationOnlyWhenItBeginsTheTransaction)
{
    // The casts give the braced list a single element type, so the loop visits both dialects
    // through the base interface.
    for (const SqlDialect* dialect :
         {static_cast<const SqlDialect*>(&kSqlite), static_cast<const SqlDialect*>(&kPostgres)}) {
        // false asks for the statements of an exclusive begin nested in a transaction that is
        // already open; none of them may touch the isolation level.
        const QStringList nested = dialect->exclusiveStatements(false, 200);
        for (const QString& statement : nested)
            EXPECT_FALSE(statement.contains(QLatin1String("ISOLATION"))) << statement.toStdString();
        // A lock statement may be empty when a dialect needs none; otherwise it must hold exactly
        // one ? placeholder, which the key is bound to.
        for (const QString& lock : {dialect->exclusiveLockStatement(), dialect->migrationLockStatement()})
            EXPECT_TRUE(lock.isEmpty() || lock.count(QLatin1Char('?')) == 1) << lock.toStdString();
    }
    // For PostgreSQL the isolation statement must come first because it has to be the
    // transaction's first statement. The 200 becomes a SET LOCAL lock_timeout, which ends with the
    // transaction.
    EXPECT_EQ(kPostgres.exclusiveStatements(true, 200),
              QStringList({QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED"),
                           QStringLiteral("SET LOCAL lock_timeout = 200")}));
    EXPECT_EQ(kPostgres.exclusiveStatements(false, 200),
              QStringList({QStringLiteral("SET LOCAL lock_timeout = 200")}));
}

} // namespace
} // namespace quorvex
