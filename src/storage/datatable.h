#pragma once

#include "storage/tableschema.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace quorvex {

class Database;

// One table of the database seen as the windows use it: open or closed, a current record, an
// order (the sort field), an optional master link (the rows visible are those whose link field
// equals the master's current key), and editing of one record at a time with insert, edit, post.
// Every statement has its values bound; field names are checked against the table's columns.
class DataTable
{
public:
    enum class State
    {
        Inactive,
        Browse,
        Edit,
        Insert
    };
    enum class Lookup
    {
        Found,
        NotFound,
        Failed
    };
    // What an empty text looks for: nothing, or the rows where the field is empty (stored as null).
    enum class EmptyText
    {
        MatchesNothing,
        MatchesEmpty
    };
    // One row as a grid shows it: its key, its place in the table's order (the sort field's value)
    // and the texts of the fields asked for, as text() gives them.
    struct GridRow
    {
        qint64 key = -1;
        QVariant sortValue;
        QStringList texts;
    };
    // Where a run of rows starts: at (or just past) a row, or at an end of the table.
    struct RowPosition
    {
        QVariant sortValue;
        qint64 key = -1;
        bool inclusive = false;
    };

    DataTable(Database& db, const TableDef& def);

    const TableDef& def() const { return m_def; }
    State state() const { return m_state; }
    bool isActive() const { return m_state != State::Inactive; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }

    // Opens and moves to the first row in the table's order; an open table stays where it is.
    bool open();
    // Closes; a pending edit or insertion is dropped.
    void close();

    // Master-detail: only rows whose `field` equals the value are visible. A null value shows none.
    // The first visible row is fetched when it is next needed, so a master that moves row after
    // row (a search at every key press) costs the detail nothing.
    void setMasterField(const QString& field);
    void setMasterValue(const QVariant& value);
    // The table's order: the field, then the key. An empty name orders by the key alone.
    bool setSortField(const QString& field);
    // Called whenever the current record changes (the master of a detail table uses it).
    void setCurrentChanged(std::function<void()> callback) { m_currentChanged = std::move(callback); }

    bool first();
    // The first row, in the table's order, whose field equals the value exactly: case and
    // trailing blanks count. Not finding a row leaves the current record where it was. A value
    // the column cannot hold (too long, a null character) matches no row.
    Lookup locate(const QString& field, const QString& value, EmptyText empty = EmptyText::MatchesNothing);
    // The first row, in the table's order, whose text field begins with the prefix; `%` and `_`
    // are plain characters. An empty prefix finds the first row.
    Lookup locateBeginsWith(const QString& field, const QString& prefix);
    // The keys of the visible rows whose field equals the value exactly, in the table's order, as
    // locate compares; the current record stays where it was. False on a failure.
    bool keysWhere(const QString& field, const QString& value, std::vector<qint64>& out);
    Lookup moveToKey(qint64 key);

    bool hasCurrent();
    qint64 currentKey();
    // Rows visible (for a detail table: of the master's current row); -1 on a failure.
    qint64 recordCount();
    // Up to `count` visible rows in the table's order after the position (`forward`) or before it
    // (nearest first), with the listed fields; from the first (or the last) row without a
    // position. Each run reads only its rows through the order's index, so a grid can show a part
    // of a long table around its current row. False on a failure.
    bool gridRows(const QStringList& fields, const std::optional<RowPosition>& from, bool forward, int count,
                  std::vector<GridRow>& out);
    // The current row's position.
    std::optional<RowPosition> currentPosition(bool inclusive);

    // Field values of the current record (or of the record being edited). Dates read as
    // "dd/MM/yyyy", times as "hh:mm", null as an empty text.
    QString text(const QString& field);
    // A time field's value with its seconds, "hh:mm:ss" (the exam keeps the time it was taken);
    // any other field as text() reads it.
    QString timeWithSeconds(const QString& field);
    qint64 integer(const QString& field);
    QByteArray bytes(const QString& field);
    bool isNull(const QString& field);

    // Only while editing or inserting. An empty text stores null; a text longer than its column or
    // holding a null character, a date or time that cannot be read, or a number outside a 32-bit
    // column, is refused (on every engine alike) and makes the next post fail.
    bool setText(const QString& field, const QString& value);
    bool setInteger(const QString& field, qint64 value);
    bool setBytes(const QString& field, const QByteArray& value);

    bool insert();
    // A new empty record in insert state, like insert.
    bool append() { return insert(); }
    bool edit();
    // Stores the record being edited or inserted; an inserted row gets its counter here.
    bool post();
    void cancel();
    // Deletes the current row, then moves to the first row.
    bool remove();

    QString lastError() const { return m_lastError; }
    // The master's value the visible rows share (null: none are visible).
    const QVariant& masterValue() const { return m_masterValue; }

private:
    int columnOrFail(const QString& field);
    QString selectSql(const QString& condition, bool limitOne) const;
    QVariantList masterValues() const;
    QString masterCondition() const;
    QString orderBy() const;
    Lookup fetchOne(const QString& condition, QVariantList values, bool clearWhenNone = false);
    void clearCurrent();
    // Fetches the first row when a new master value is waiting for it.
    void settle();
    void notifyCurrentChanged();
    bool fail(const QString& why);
    // The value stored for a text; on a refusal `why` says what is wrong with it.
    QVariant storageValue(const ColumnDef& column, const QString& text, QString* why) const;

    Database& m_db;
    const TableDef& m_def;
    State m_state = State::Inactive;
    QString m_masterField;
    QVariant m_masterValue;
    int m_sortColumn = -1;
    QString m_selectList;
    std::vector<QVariant> m_values;
    std::vector<bool> m_loaded;
    std::vector<bool> m_modified;
    QString m_conversionError;
    bool m_hasCurrent = false;
    bool m_firstPending = false;
    qint64 m_key = -1;
    QString m_lastError;
    std::function<void()> m_currentChanged;
};

} // namespace quorvex
