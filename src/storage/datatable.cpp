#include "storage/datatable.h"

#include "platform/database.h"
#include "storage/examdata.h"
#include "storage/keysetpage.h"
#include "storage/rowwrite.h"

#include <QDate>
#include <QTime>

namespace quorvex {

namespace {

QString dateText(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return shortDateText(v.toDate());
    if (v.typeId() == QMetaType::QDateTime)
        return shortDateText(v.toDateTime().date());
    const QString s = v.toString();
    const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    return d.isValid() ? shortDateText(d) : s;
}

// A time as "hh:mm", or with its seconds as "hh:mm:ss".
QString timeText(const QVariant& v, bool withSeconds = false)
{
    if (v.isNull())
        return {};
    QTime t;
    if (v.typeId() == QMetaType::QTime)
        t = v.toTime();
    else if (v.typeId() == QMetaType::QDateTime)
        t = v.toDateTime().time();
    else
        t = QTime::fromString(v.toString(), QStringLiteral("HH:mm:ss"));
    if (!t.isValid())
        return v.toString();
    return t.toString(withSeconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

// A value as text() shows it.
QString shownText(ColumnKind kind, const QVariant& v)
{
    switch (kind) {
    case ColumnKind::Date:
        return dateText(v);
    case ColumnKind::Time:
        return timeText(v);
    default:
        return v.isNull() ? QString() : v.toString();
    }
}

} // namespace

DataTable::DataTable(Database& db, const TableDef& def)
    : m_db(db), m_def(def), m_values(def.columns.size()), m_loaded(def.columns.size(), false),
      m_modified(def.columns.size(), false)
{
    QStringList names;
    for (const ColumnDef& c : def.columns)
        names.append(c.kind == ColumnKind::Bytes ? QStringLiteral("NULL") : quotedName(c.name));
    m_selectList = names.join(QStringLiteral(", "));
}

bool DataTable::fail(const QString& why)
{
    m_lastError = why;
    return false;
}

int DataTable::columnOrFail(const QString& field)
{
    const int i = m_def.columnIndex(field);
    if (i < 0)
        m_lastError = QStringLiteral("campo %1 não existe na tabela %2").arg(field, m_def.name);
    return i;
}

bool DataTable::open()
{
    if (isActive())
        return true;
    if (!m_db.isOpen())
        return fail(QStringLiteral("banco de dados fechado"));
    m_state = State::Browse;
    if (!first() && !m_lastError.isEmpty()) {
        m_state = State::Inactive;
        return false;
    }
    return true;
}

void DataTable::close()
{
    m_state = State::Inactive;
    m_firstPending = false;
    clearCurrent();
}

void DataTable::setMasterField(const QString& field)
{
    m_masterField = field;
}

void DataTable::setMasterValue(const QVariant& value)
{
    m_masterValue = value;
    if (isActive()) {
        m_state = State::Browse;
        m_firstPending = true;
    }
}

void DataTable::settle()
{
    if (!m_firstPending)
        return;
    m_firstPending = false;
    if (isActive())
        first();
}

bool DataTable::hasCurrent()
{
    settle();
    return m_hasCurrent;
}

qint64 DataTable::currentKey()
{
    settle();
    return m_key;
}

bool DataTable::setSortField(const QString& field)
{
    if (field.isEmpty()) {
        m_sortColumn = -1;
    } else {
        const int i = columnOrFail(field);
        if (i < 0)
            return false;
        m_sortColumn = i;
    }
    if (isActive() && !isEditing())
        first();
    return true;
}

QString DataTable::masterCondition() const
{
    return m_masterField.isEmpty() ? QString() : quotedName(m_masterField) + QStringLiteral(" = ?");
}

QVariantList DataTable::masterValues() const
{
    if (m_masterField.isEmpty())
        return {};
    return {m_masterValue.isNull() ? QVariant(QMetaType(QMetaType::LongLong)) : m_masterValue};
}

QString DataTable::orderBy() const
{
    QString order = QStringLiteral(" ORDER BY ");
    if (m_sortColumn >= 0)
        order += quotedName(m_def.columns[std::size_t(m_sortColumn)].name) + QStringLiteral(", ");
    return order + quotedName(m_def.key);
}

QString DataTable::selectSql(const QString& condition, bool limitOne) const
{
    QStringList conditions;
    if (!m_masterField.isEmpty())
        conditions.append(masterCondition());
    if (!condition.isEmpty())
        conditions.append(condition);
    QString sql =
        QStringLiteral("SELECT ") + m_selectList + QStringLiteral(" FROM ") + quotedName(m_def.name);
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += orderBy();
    if (limitOne)
        sql += QStringLiteral(" LIMIT 1");
    return sql;
}

void DataTable::clearCurrent()
{
    const bool had = m_hasCurrent;
    m_hasCurrent = false;
    m_key = -1;
    std::fill(m_values.begin(), m_values.end(), QVariant());
    std::fill(m_loaded.begin(), m_loaded.end(), false);
    std::fill(m_modified.begin(), m_modified.end(), false);
    m_conversionError.clear();
    if (had)
        notifyCurrentChanged();
}

void DataTable::notifyCurrentChanged()
{
    if (m_currentChanged)
        m_currentChanged();
}

DataTable::Lookup DataTable::fetchOne(const QString& condition, QVariantList values, bool clearWhenNone)
{
    if (!isActive()) {
        fail(QStringLiteral("tabela %1 fechada").arg(m_def.name));
        return Lookup::Failed;
    }
    if (isEditing()) {
        fail(QStringLiteral("tabela %1 em edição").arg(m_def.name));
        return Lookup::Failed;
    }
    if (!clearWhenNone)
        settle();
    m_firstPending = false;
    QVariantList bound = masterValues();
    bound.append(values);
    const SqlResult r = m_db.exec(selectSql(condition, true), bound);
    if (!r.ok) {
        fail(m_db.lastError());
        return Lookup::Failed;
    }
    m_lastError.clear();
    if (r.rows.isEmpty()) {
        // A search that finds nothing leaves the current record where it was.
        if (clearWhenNone)
            clearCurrent();
        return Lookup::NotFound;
    }
    const QVariantList& row = r.rows.first();
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        const bool isBytes = m_def.columns[i].kind == ColumnKind::Bytes;
        m_values[i] = isBytes ? QVariant() : row.value(int(i));
        m_loaded[i] = !isBytes;
        m_modified[i] = false;
    }
    m_hasCurrent = true;
    m_key = m_values[std::size_t(m_def.columnIndex(m_def.key))].toLongLong();
    notifyCurrentChanged();
    return Lookup::Found;
}

bool DataTable::first()
{
    m_lastError.clear();
    return fetchOne({}, {}, true) == Lookup::Found;
}

DataTable::Lookup DataTable::locate(const QString& field, const QString& value, EmptyText empty)
{
    const int i = columnOrFail(field);
    if (i < 0)
        return Lookup::Failed;
    const ColumnDef& column = m_def.columns[std::size_t(i)];
    QString why;
    const QVariant stored = storageValue(column, value, &why);
    const bool textColumn = column.kind == ColumnKind::Text || column.kind == ColumnKind::Memo;
    if (why.isEmpty() && stored.isNull() && value.isEmpty() && textColumn &&
        empty == EmptyText::MatchesEmpty) {
        return fetchOne(QStringLiteral("(%1 IS NULL OR %1 = '')").arg(quotedName(field)), {});
    }
    if (!why.isEmpty() || stored.isNull()) {
        // A value the column cannot hold, or an empty text (stored as null), matches no row.
        if (!isActive()) {
            fail(QStringLiteral("tabela %1 fechada").arg(m_def.name));
            return Lookup::Failed;
        }
        return Lookup::NotFound;
    }
    return fetchOne(quotedName(field) + QStringLiteral(" = ?"), {stored});
}

bool DataTable::keysWhere(const QString& field, const QString& value, std::vector<qint64>& out)
{
    out.clear();
    if (!isActive())
        return fail(QStringLiteral("tabela %1 fechada").arg(m_def.name));
    const int i = columnOrFail(field);
    if (i < 0)
        return false;
    QString why;
    const QVariant stored = storageValue(m_def.columns[std::size_t(i)], value, &why);
    // A value the column cannot hold, or an empty text, matches no row.
    if (!why.isEmpty() || stored.isNull())
        return true;
    QStringList conditions;
    if (!m_masterField.isEmpty())
        conditions.append(masterCondition());
    conditions.append(quotedName(field) + QStringLiteral(" = ?"));
    QVariantList bound = masterValues();
    bound.append(stored);
    const SqlResult r = m_db.exec(
        QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(quotedName(m_def.key), quotedName(m_def.name)) +
            conditions.join(QStringLiteral(" AND ")) + orderBy(),
        bound);
    if (!r.ok)
        return fail(m_db.lastError());
    m_lastError.clear();
    for (const QVariantList& row : r.rows)
        out.push_back(row.value(0).toLongLong());
    return true;
}

DataTable::Lookup DataTable::locateBeginsWith(const QString& field, const QString& prefix)
{
    const int i = columnOrFail(field);
    if (i < 0)
        return Lookup::Failed;
    const ColumnKind kind = m_def.columns[std::size_t(i)].kind;
    if (kind != ColumnKind::Text && kind != ColumnKind::Memo) {
        fail(QStringLiteral("campo %1 não é texto").arg(field));
        return Lookup::Failed;
    }
    if (prefix.isEmpty())
        return first() ? Lookup::Found : (m_lastError.isEmpty() ? Lookup::NotFound : Lookup::Failed);
    const std::optional<PrefixRange> range = prefixRange(quotedName(field), prefix);
    if (!range)
        return isActive() ? Lookup::NotFound : Lookup::Failed;
    return fetchOne(range->condition, range->values);
}

DataTable::Lookup DataTable::moveToKey(qint64 key)
{
    return fetchOne(quotedName(m_def.key) + QStringLiteral(" = ?"), {key});
}

qint64 DataTable::recordCount()
{
    if (!isActive()) {
        fail(QStringLiteral("tabela %1 fechada").arg(m_def.name));
        return -1;
    }
    QString sql = QStringLiteral("SELECT count(*) FROM ") + quotedName(m_def.name);
    if (!m_masterField.isEmpty())
        sql += QStringLiteral(" WHERE ") + masterCondition();
    const SqlResult r = m_db.exec(sql, masterValues());
    if (!r.ok || r.rows.isEmpty()) {
        fail(m_db.lastError());
        return -1;
    }
    return r.rows.first().value(0).toLongLong();
}

QString DataTable::text(const QString& field)
{
    settle();
    const int i = columnOrFail(field);
    if (i < 0)
        return {};
    const ColumnDef& c = m_def.columns[std::size_t(i)];
    if (c.kind == ColumnKind::Bytes)
        return QString::fromLatin1(bytes(field));
    return shownText(c.kind, m_values[std::size_t(i)]);
}

QString DataTable::timeWithSeconds(const QString& field)
{
    settle();
    const int i = columnOrFail(field);
    if (i < 0)
        return {};
    const ColumnDef& c = m_def.columns[std::size_t(i)];
    if (c.kind != ColumnKind::Time)
        return text(field);
    return timeText(m_values[std::size_t(i)], true);
}

std::optional<DataTable::RowPosition> DataTable::currentPosition(bool inclusive)
{
    if (!hasCurrent())
        return std::nullopt;
    RowPosition p;
    p.key = m_key;
    p.inclusive = inclusive;
    if (m_sortColumn >= 0)
        p.sortValue = m_values[std::size_t(m_sortColumn)];
    return p;
}

bool DataTable::gridRows(const QStringList& fields, const std::optional<RowPosition>& from, bool forward,
                         int count, std::vector<GridRow>& out)
{
    out.clear();
    if (!isActive())
        return fail(QStringLiteral("tabela %1 fechada").arg(m_def.name));
    settle();
    std::vector<ColumnKind> kinds;
    for (const QString& f : fields) {
        const int i = columnOrFail(f);
        if (i < 0)
            return false;
        const ColumnKind kind = m_def.columns[std::size_t(i)].kind;
        if (kind == ColumnKind::Bytes)
            return fail(QStringLiteral("campo %1 não é mostrado em grade").arg(f));
        kinds.push_back(kind);
    }
    KeysetSource source;
    source.table = m_def.name;
    source.key = m_def.key;
    if (m_sortColumn >= 0)
        source.sortColumn = m_def.columns[std::size_t(m_sortColumn)].name;
    source.columns = fields;
    if (!m_masterField.isEmpty()) {
        source.filterColumn = m_masterField;
        source.filterValue = masterValues().constFirst();
    }
    PageRequest request;
    if (from)
        request.from = RowKey{from->sortValue, from->key};
    request.forward = forward;
    request.inclusive = from && from->inclusive;
    request.count = count;
    const ResultOf<std::vector<PageRow>, StorageFailure> page = readPage(m_db, source, request);
    if (!page)
        return fail(page.detail());
    for (const PageRow& row : page.value()) {
        GridRow g;
        g.key = row.key.id;
        g.sortValue = row.key.sortValue;
        for (std::size_t i = 0; i < kinds.size(); ++i)
            g.texts.append(shownText(kinds[i], row.values.value(qsizetype(i))));
        out.push_back(std::move(g));
    }
    return true;
}

qint64 DataTable::integer(const QString& field)
{
    settle();
    const int i = columnOrFail(field);
    if (i < 0)
        return 0;
    return m_values[std::size_t(i)].toLongLong();
}

QByteArray DataTable::bytes(const QString& field)
{
    settle();
    const int i = columnOrFail(field);
    if (i < 0)
        return {};
    const auto index = std::size_t(i);
    if (!m_loaded[index] && m_hasCurrent) {
        const SqlResult r =
            m_db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                          .arg(quotedName(field), quotedName(m_def.name), quotedName(m_def.key)),
                      {m_key});
        if (!r.ok) {
            fail(m_db.lastError());
            return {};
        }
        m_values[index] = r.rows.isEmpty() ? QVariant() : r.rows.first().value(0);
        m_loaded[index] = true;
    }
    return m_values[index].toByteArray();
}

bool DataTable::isNull(const QString& field)
{
    settle();
    const int i = columnOrFail(field);
    if (i < 0)
        return true;
    if (m_def.columns[std::size_t(i)].kind == ColumnKind::Bytes)
        return bytes(field).isNull();
    return m_values[std::size_t(i)].isNull();
}

QVariant DataTable::storageValue(const ColumnDef& column, const QString& text, QString* why) const
{
    return storedValue(column, text, why);
}

bool DataTable::setText(const QString& field, const QString& value)
{
    const int i = columnOrFail(field);
    if (i < 0)
        return false;
    if (!isEditing())
        return fail(QStringLiteral("tabela %1 não está em edição").arg(m_def.name));
    const ColumnDef& c = m_def.columns[std::size_t(i)];
    if (c.kind == ColumnKind::Counter)
        return fail(QStringLiteral("o campo %1 é numerado pelo banco de dados").arg(field));
    QString why;
    const QVariant v = storageValue(c, value, &why);
    if (!why.isEmpty()) {
        m_conversionError = why;
        return fail(m_conversionError);
    }
    m_values[std::size_t(i)] = v;
    m_loaded[std::size_t(i)] = true;
    m_modified[std::size_t(i)] = true;
    return true;
}

bool DataTable::setInteger(const QString& field, qint64 value)
{
    const int i = columnOrFail(field);
    if (i < 0)
        return false;
    if (!isEditing())
        return fail(QStringLiteral("tabela %1 não está em edição").arg(m_def.name));
    const ColumnKind kind = m_def.columns[std::size_t(i)].kind;
    if (kind != ColumnKind::Integer || value < INT32_MIN || value > INT32_MAX)
        return setText(field, QString::number(value));
    m_values[std::size_t(i)] = value;
    m_loaded[std::size_t(i)] = true;
    m_modified[std::size_t(i)] = true;
    return true;
}

bool DataTable::setBytes(const QString& field, const QByteArray& value)
{
    const int i = columnOrFail(field);
    if (i < 0)
        return false;
    if (!isEditing())
        return fail(QStringLiteral("tabela %1 não está em edição").arg(m_def.name));
    if (m_def.columns[std::size_t(i)].kind != ColumnKind::Bytes)
        return fail(QStringLiteral("campo %1 não guarda bytes").arg(field));
    m_values[std::size_t(i)] = value.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(value);
    m_loaded[std::size_t(i)] = true;
    m_modified[std::size_t(i)] = true;
    return true;
}

bool DataTable::insert()
{
    settle();
    if (!isActive())
        return fail(QStringLiteral("tabela %1 fechada").arg(m_def.name));
    if (isEditing())
        return fail(QStringLiteral("tabela %1 já está em edição").arg(m_def.name));
    std::fill(m_values.begin(), m_values.end(), QVariant());
    std::fill(m_loaded.begin(), m_loaded.end(), true);
    std::fill(m_modified.begin(), m_modified.end(), false);
    m_conversionError.clear();
    if (!m_masterField.isEmpty() && !m_masterValue.isNull()) {
        const auto i = std::size_t(m_def.columnIndex(m_masterField));
        m_values[i] = m_masterValue;
        m_modified[i] = true;
    }
    m_state = State::Insert;
    return true;
}

bool DataTable::edit()
{
    settle();
    if (!isActive())
        return fail(QStringLiteral("tabela %1 fechada").arg(m_def.name));
    if (m_state == State::Edit)
        return true;
    if (m_state == State::Insert)
        return fail(QStringLiteral("tabela %1 em inclusão").arg(m_def.name));
    if (!m_hasCurrent)
        return fail(QStringLiteral("tabela %1 sem registro").arg(m_def.name));
    m_conversionError.clear();
    m_state = State::Edit;
    return true;
}

bool DataTable::post()
{
    if (!isEditing())
        return fail(QStringLiteral("tabela %1 não está em edição").arg(m_def.name));
    if (!m_conversionError.isEmpty())
        return fail(m_conversionError);
    QStringList names;
    QVariantList values;
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        if (!m_modified[i])
            continue;
        names.append(quotedName(m_def.columns[i].name));
        // A typed null, so that every driver binds it whatever the column.
        values.append(boundValue(m_def.columns[i].kind, m_values[i]));
    }
    const QString table = quotedName(m_def.name);
    const QString key = quotedName(m_def.key);
    if (m_state == State::Insert) {
        QString sql;
        if (names.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2").arg(table, key);
        } else {
            QStringList marks;
            for (int i = 0; i < names.size(); ++i)
                marks.append(QStringLiteral("?"));
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                      .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")), key);
        }
        const SqlResult r = m_db.exec(sql, values);
        if (!r.ok || r.rows.isEmpty())
            return fail(r.ok ? QStringLiteral("registro sem chave") : m_db.lastError());
        m_key = r.rows.first().value(0).toLongLong();
        m_values[std::size_t(m_def.columnIndex(m_def.key))] = m_key;
    } else if (!names.isEmpty()) {
        QStringList sets;
        for (const QString& n : names)
            sets.append(n + QStringLiteral(" = ?"));
        values.append(m_key);
        const SqlResult r = m_db.exec(
            QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(QStringLiteral(", ")), key),
            values);
        if (!r.ok)
            return fail(m_db.lastError());
        if (r.rowsAffected == 0)
            return fail(QStringLiteral("o registro foi excluído por outra estação"));
    }
    std::fill(m_modified.begin(), m_modified.end(), false);
    m_state = State::Browse;
    m_hasCurrent = true;
    m_lastError.clear();
    notifyCurrentChanged();
    return true;
}

void DataTable::cancel()
{
    settle();
    if (!isEditing())
        return;
    m_state = State::Browse;
    if (m_hasCurrent)
        moveToKey(m_key);
    else
        clearCurrent();
}

bool DataTable::remove()
{
    settle();
    if (!isActive() || isEditing() || !m_hasCurrent)
        return fail(QStringLiteral("tabela %1 sem registro para excluir").arg(m_def.name));
    const SqlResult r = m_db.exec(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quotedName(m_def.name), quotedName(m_def.key)),
        {m_key});
    if (!r.ok)
        return fail(m_db.lastError());
    first();
    return true;
}

} // namespace quorvex
