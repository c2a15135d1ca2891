#pragma once

#include "platform/database.h"
#include "platform/databasesettings.h"
#include "platform/postgresdialect.h"
#include "platform/qt/sqldatabase.h"
#include "storage/datamodule.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace quorvex {

// Passes statements to a real connection, failing on demand: the first statement that begins
// with `failOn` (or the commit, for "COMMIT") fails as the engine would.
class FailingDatabase : public Database
{
public:
    explicit FailingDatabase(std::unique_ptr<SqlDatabase> real) : m_real(std::move(real)) {}

    const SqlDialect& dialect() const override { return m_real->dialect(); }
    bool isOpen() const override { return m_real->isOpen(); }
    SqlResult exec(const QString& sql, const QVariantList& values) override
    {
        if (!failOn.isEmpty() && sql.startsWith(failOn)) {
            failOn.clear();
            m_error = QStringLiteral("falha provocada");
            return {};
        }
        return m_real->exec(sql, values);
    }
    bool begin() override { return m_real->begin(); }
    bool beginExclusive(int key) override { return m_real->beginExclusive(key); }
    bool commit() override
    {
        if (failOn == QLatin1String("COMMIT")) {
            failOn.clear();
            m_real->rollback();
            m_error = QStringLiteral("falha provocada no commit");
            return false;
        }
        return m_real->commit();
    }
    void rollback() override { m_real->rollback(); }
    QString lastError() const override { return m_error.isEmpty() ? m_real->lastError() : m_error; }
    bool lastFailureWasBusy() const override { return m_error.isEmpty() && m_real->lastFailureWasBusy(); }

    QString failOn;

private:
    std::unique_ptr<SqlDatabase> m_real;
    QString m_error;
};

// A data module over a new connection as the settings say, as the program opens it; null with
// `message` saying why (the connection's message, or the data module's).
inline std::unique_ptr<DataModule> openDataModule(const DatabaseSettings& settings, QString* message)
{
    QString why;
    ResultOf<std::unique_ptr<DataModule>, StorageFailure> opened =
        DataModule::open(SqlDatabase::connect(settings, &why));
    if (!opened) {
        if (message)
            *message = why.isEmpty() ? storageMessage(opened) : why;
        return nullptr;
    }
    return std::move(opened.value());
}

// Whether the connection is to the PostgreSQL server: the tests that read the engine's own
// catalogue ask.
inline bool onPostgres(const Database& db)
{
    return dynamic_cast<const PostgresDialect*>(&db.dialect()) != nullptr;
}

enum class TestEngine
{
    Sqlite,
    Postgres
};

inline void PrintTo(TestEngine engine, std::ostream* os)
{
    *os << (engine == TestEngine::Sqlite ? "SQLite" : "PostgreSQL");
}

inline std::string engineName(const testing::TestParamInfo<TestEngine>& info)
{
    return info.param == TestEngine::Sqlite ? "SQLite" : "PostgreSQL";
}

// One empty database per test: an SQLite file in a temporary folder, or a schema of its own on
// the PostgreSQL server named by QUORVEX_TEST_PG_HOST/PORT/USER/DB (skipped when they are absent).
// The engine comes from the test's parameter: DatabaseFixture below, or a fixture whose parameter
// holds more than the engine, whose SetUp calls setUpDatabase.
class EngineDatabaseFixture : public testing::Test
{
protected:
    void setUpDatabase(TestEngine engine)
    {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_dir.isValid());
        if (engine == TestEngine::Sqlite) {
            m_settings = DatabaseSettings::sqliteFile(m_dir.filePath(QStringLiteral("Quorvex.db")),
                                                      DatabaseSettings::OpenMode::CreateIfMissing);
            return;
        }
        const QByteArray host = qgetenv("QUORVEX_TEST_PG_HOST");
        if (host.isEmpty())
            GTEST_SKIP() << "QUORVEX_TEST_PG_HOST is not set (scripts/services/postgres.sh sets it)";
        const int port = qEnvironmentVariableIntValue("QUORVEX_TEST_PG_PORT");
        m_settings = DatabaseSettings::postgresServer(QString::fromLocal8Bit(host), port == 0 ? 5432 : port,
                                                      qEnvironmentVariable("QUORVEX_TEST_PG_DB"),
                                                      qEnvironmentVariable("QUORVEX_TEST_PG_USER"));
        static QAtomicInt counter;
        m_schema = QStringLiteral("t%1_%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(counter.fetchAndAddRelaxed(1));
        SqlDatabase admin;
        QString message;
        ASSERT_TRUE(admin.open(m_settings, &message)) << message.toStdString();
        ASSERT_TRUE(admin.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_schema)).ok);
        ASSERT_TRUE(admin.exec(QStringLiteral("CREATE SCHEMA %1").arg(m_schema)).ok)
            << admin.lastError().toStdString();
        m_settings.options = QStringLiteral("options='-c search_path=%1'").arg(m_schema);
    }

    void TearDown() override
    {
        if (m_schema.isEmpty())
            return;
        DatabaseSettings admin = m_settings;
        admin.options.clear();
        SqlDatabase db;
        if (db.open(admin, nullptr))
            db.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_schema));
    }

    // A data module over a connection that fails on demand (through `failing`).
    std::unique_ptr<DataModule> openModule(FailingDatabase** failing = nullptr)
    {
        auto real = std::make_unique<SqlDatabase>();
        QString message;
        if (!real->open(m_settings, &message)) {
            ADD_FAILURE() << message.toStdString();
            return nullptr;
        }
        auto wrapper = std::make_unique<FailingDatabase>(std::move(real));
        if (failing)
            *failing = wrapper.get();
        auto module = std::make_unique<DataModule>(std::move(wrapper));
        if (const Result<StorageFailure> prepared = module->prepare(); !prepared) {
            ADD_FAILURE() << storageMessage(prepared).toStdString();
            return nullptr;
        }
        return module;
    }

    QTemporaryDir m_dir;
    DatabaseSettings m_settings;
    QString m_schema;
};

class DatabaseFixture : public EngineDatabaseFixture, public testing::WithParamInterface<TestEngine>
{
protected:
    void SetUp() override { setUpDatabase(GetParam()); }
};

} // namespace quorvex
