#pragma once

#include "platform/columnkind.h"

#include <QString>
#include <QStringList>

namespace quorvex {

struct DatabaseSettings;

// What differs between the database engines, in one place: the driver and how a connection is
// set up, how transactions take their locks, which failures are a busy lock, where the schema's
// frozen statements are and how the catalogue is read, the column types, the order of nulls and
// the server's exam counter. Everything else speaks SQL both engines understand. A dialect holds
// no state: one instance per engine serves every connection.
class SqlDialect
{
public:
    virtual ~SqlDialect() = default;

    // --- Connecting -----------------------------------------------------------------------------

    // The Qt Sql driver ("QSQLITE", "QPSQL").
    virtual QString driver() const = 0;
    // Whether the database is a file on this workstation (the settings' `file`, made when they
    // allow it) rather than a server reached by host, port, name and user.
    virtual bool storedInFile() const = 0;
    // The driver's connect options; `lockTimeoutMs` is how long a statement waits for a lock.
    virtual QString connectOptions(const DatabaseSettings& settings, int lockTimeoutMs) const = 0;
    // Run once on every new connection, in order; a failing one fails the opening.
    virtual QStringList sessionStatements(bool readOnly) const = 0;

    // --- Transactions and failures --------------------------------------------------------------

    // Begins the outermost transaction.
    virtual QString beginStatement() const = 0;
    // Run after the begin of an exclusive transaction (`outermost`: the begin reached the
    // engine), before the lock statement below.
    virtual QStringList exclusiveStatements(bool outermost, int lockTimeoutMs) const = 0;
    // Takes the lock of an exclusive transaction, its key bound to the one `?`; empty when the
    // begin has already taken a lock that covers every key.
    virtual QString exclusiveLockStatement() const = 0;
    // Whether the engine's native error code names a lock held elsewhere past the timeout, or a
    // conflict with another connection that the engine gave up on: the same work may succeed when
    // tried again.
    virtual bool isBusy(const QString& nativeCode) const = 0;

    // --- Schema ---------------------------------------------------------------------------------

    // The engine's part of the frozen migration files' names ("sqlite": 0001-sqlite.sql).
    virtual QString migrationName() const = 0;
    // Taken inside a migration's transaction, the lock's key bound to the one `?`, so that two
    // connections never change the schema at once; empty when the transaction's begin has taken
    // the database's write lock already.
    virtual QString migrationLockStatement() const = 0;
    // Counts the indexes of the current schema named as the one `?`.
    virtual QString indexCountQuery() const = 0;
    // The type with which a migration declares a column of the kind (`width` characters of a
    // text); a counter is the table's key.
    virtual QString columnType(ColumnKind kind, int width) const = 0;

    // --- Queries --------------------------------------------------------------------------------

    // Whether nulls come before every other value in an ascending ORDER BY.
    virtual bool nullsFirst() const = 0;
    // One statement that takes the next exam number from the database's counter and returns it,
    // never below the number bound to the one `?`; empty when the database belongs to one
    // workstation, which counts its exams itself.
    virtual QString examCounterStatement() const = 0;
};

} // namespace quorvex
