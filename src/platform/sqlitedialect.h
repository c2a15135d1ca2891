#pragma once

#include "platform/sqldialect.h"

namespace quorvex {

// SQLite: the embedded file of one workstation. Its begin takes the file's write lock, so that
// writers never deadlock half way; texts compare byte-wise, as on the server.
class SqliteDialect final : public SqlDialect
{
public:
    QString driver() const override;
    bool storedInFile() const override { return true; }
    QString connectOptions(const DatabaseSettings& settings, int lockTimeoutMs) const override;
    QStringList sessionStatements(bool readOnly) const override;

    QString beginStatement() const override;
    QStringList exclusiveStatements(bool outermost, int lockTimeoutMs) const override;
    QString exclusiveLockStatement() const override { return {}; }
    bool isBusy(const QString& nativeCode) const override;

    QString migrationName() const override;
    QString migrationLockStatement() const override { return {}; }
    QString indexCountQuery() const override;
    QString columnType(ColumnKind kind, int width) const override;

    bool nullsFirst() const override { return true; }
    QString examCounterStatement() const override { return {}; }
};

} // namespace quorvex
