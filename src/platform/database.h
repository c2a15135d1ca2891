#pragma once

#include "platform/sqldialect.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace quorvex {

// The outcome of one statement: whether it ran, the rows it returned and how many rows it changed.
struct SqlResult
{
    bool ok = false;
    QList<QVariantList> rows;
    int rowsAffected = 0;
};

// A connection to the clinic's database. Statements are prepared with `?` placeholders and the
// values bound to them; nothing that a user types ever becomes part of the SQL text.
class Database
{
public:
    virtual ~Database() = default;

    // What the engine behind the connection says differently (platform/sqldialect.h).
    virtual const SqlDialect& dialect() const = 0;
    virtual bool isOpen() const = 0;
    // Runs one statement with its bound values; a SELECT (or RETURNING) gives its rows.
    virtual SqlResult exec(const QString& sql, const QVariantList& values = {}) = 0;
    // Transactions nest: only the outermost begin and commit reach the engine, and a rollback at
    // any depth makes the whole transaction roll back.
    virtual bool begin() = 0;
    // Begins a transaction in which the searches and writes that take the same `key` run one
    // connection at a time, whichever workstation: what one of them finds cannot change until it
    // commits or rolls back. SQLite takes the file's write lock at once (the key is not needed);
    // PostgreSQL a lock on the key that ends with the transaction. A lock held elsewhere longer
    // than the connection's lock timeout is a failure. Inside a transaction it only takes the lock.
    virtual bool beginExclusive(int key) = 0;
    virtual bool commit() = 0;
    virtual void rollback() = 0;
    // The engine's text for the last failure.
    virtual QString lastError() const = 0;
    // Whether the last failure was a lock that another connection held past the lock timeout (or
    // a conflict with another connection that the engine gave up on): the same work may succeed
    // when tried again a little later.
    virtual bool lastFailureWasBusy() const { return false; }
};

} // namespace quorvex
