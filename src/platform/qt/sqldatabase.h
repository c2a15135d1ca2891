#pragma once

#include "platform/database.h"
#include "platform/databasesettings.h"

#include <QHash>
#include <QString>

#include <memory>

class QSqlError;
class QSqlQuery;

namespace quorvex {

// The database connection over Qt Sql, for the engine the settings name; what differs between
// engines comes from its dialect (dialectFor). Prepared statements are kept per SQL text, so a statement run
// again is not parsed again.
class SqlDatabase : public Database
{
public:
    SqlDatabase();
    ~SqlDatabase() override;
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;

    // Connects; on failure `message` says why in words the user can act on.
    bool open(const DatabaseSettings& settings, QString* message);
    // A new connection as the settings say, or null with `message` saying why.
    static std::unique_ptr<Database> connect(const DatabaseSettings& settings, QString* message);
    void close();

    // The dialect of the engine the settings name: the only place that chooses one.
    static const SqlDialect& dialectFor(const DatabaseSettings& settings);

    const SqlDialect& dialect() const override { return *m_dialect; }
    bool isOpen() const override;
    SqlResult exec(const QString& sql, const QVariantList& values = {}) override;
    bool begin() override;
    bool beginExclusive(int key) override;
    bool commit() override;
    void rollback() override;
    QString lastError() const override { return m_lastError; }
    bool lastFailureWasBusy() const override { return m_lastBusy; }

private:
    bool connect(const DatabaseSettings& settings);
    QSqlQuery* prepared(const QString& sql);
    bool runPlain(const QString& sql);
    // Keeps the engine's text and kind of a failure.
    void recordError(const QSqlError& error);

    QString m_connectionName;
    const SqlDialect* m_dialect;
    QHash<QString, QSqlQuery*> m_statements;
    QString m_lastError;
    bool m_lastBusy = false;
    int m_lockTimeoutMs = 5000;
    // The SQLite file this connection created, removed again when the open fails.
    QString m_createdFile;
    int m_depth = 0;
    bool m_rollbackOnly = false;
};

} // namespace quorvex
