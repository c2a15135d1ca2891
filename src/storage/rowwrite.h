#pragma once

#include "storage/tableschema.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace quorvex {

class Database;

// The value stored for a text in a column: null for an empty text; a text longer than its column
// or holding a null character, a date or time that cannot be read, or a number outside a 32-bit
// column is refused alike on every engine, with `why` saying what is wrong with it.
QVariant storedValue(const ColumnDef& column, const QString& text, QString* why);
// A value bound to a statement: a null typed by its column, so that every driver binds it.
QVariant boundValue(ColumnKind kind, const QVariant& value);

// One row of a table to insert, or to write over a stored one: the columns set, in the order they
// are set, and the first refusal of a value. Nothing reaches the database before insert or update.
class RowWrite
{
public:
    explicit RowWrite(const TableDef& table) : m_table(table) {}

    // False when the value is refused (error() says why; the row is then never written).
    bool setText(const QString& column, const QString& text);
    bool setInteger(const QString& column, qint64 value);
    bool setBytes(const QString& column, const QByteArray& value);

    const QString& error() const { return m_error; }
    bool refused() const { return !m_error.isEmpty(); }

    // The new row's key; none with `why` (the refusal, or the engine's reason).
    std::optional<qint64> insert(Database& db, QString* why) const;
    // Over the row of that key; false with `why`, also when no row has the key any more.
    bool update(Database& db, qint64 key, QString* why) const;

private:
    bool set(const QString& column, const QVariant& value);
    int columnOrFail(const QString& column);

    const TableDef& m_table;
    QStringList m_names;
    QVariantList m_values;
    QString m_error;
};

} // namespace quorvex
