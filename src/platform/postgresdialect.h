#pragma once

#include "platform/sqldialect.h"

namespace quorvex {

// PostgreSQL: a server that the clinic's workstations share. An exclusive transaction takes an
// advisory lock on its key, named by the schema as well, so that databases sharing a server do
// not wait for each other; the server gives the exam numbers.
class PostgresDialect final : public SqlDialect
{
public:
    QString driver() const override;
    bool storedInFile() const override { return false; }
    QString connectOptions(const DatabaseSettings& settings, int lockTimeoutMs) const override;
    QStringList sessionStatements(bool readOnly) const override;

    QString beginStatement() const override;
    QStringList exclusiveStatements(bool outermost, int lockTimeoutMs) const override;
    QString exclusiveLockStatement() const override;
    bool isBusy(const QString& nativeCode) const override;

    QString migrationName() const override;
    QString migrationLockStatement() const override;
    QString indexCountQuery() const override;
    QString columnType(ColumnKind kind, int width) const override;

    bool nullsFirst() const override { return false; }
    QString examCounterStatement() const override;
};

} // namespace quorvex
