#include "storage/rowwrite.h"

#include "platform/database.h"
#include "storage/examdata.h"

#include <QDate>
#include <QTime>

namespace quorvex {

QVariant storedValue(const ColumnDef& column, const QString& text, QString* why)
{
    why->clear();
    const auto refuse = [&](const QString& reason) {
        *why = reason;
        return QVariant();
    };
    const auto invalid = [&] {
        return refuse(QStringLiteral("valor inválido \"%1\" para o campo %2").arg(text, column.name));
    };
    // Neither engine keeps a null character alike (one stores it, the other refuses the text).
    if (text.contains(QChar(0)))
        return refuse(QStringLiteral("o campo %1 contém um caractere nulo").arg(column.name));
    switch (column.kind) {
    case ColumnKind::Text:
        // A text longer than its column is refused rather than cut short.
        if (text.size() > column.width)
            return invalid();
        return text.isEmpty() ? QVariant() : QVariant(text);
    case ColumnKind::Memo:
        return text.isEmpty() ? QVariant() : QVariant(text);
    case ColumnKind::Date: {
        if (text.trimmed().isEmpty())
            return {};
        const QDate d = dateFromShortText(text);
        return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : invalid();
    }
    case ColumnKind::Time: {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return {};
        QTime time = QTime::fromString(t, QStringLiteral("H:mm:ss"));
        if (!time.isValid())
            time = QTime::fromString(t, QStringLiteral("H:mm"));
        return time.isValid() ? QVariant(time.toString(QStringLiteral("HH:mm:ss"))) : invalid();
    }
    case ColumnKind::Counter:
    case ColumnKind::Integer: {
        if (text.trimmed().isEmpty())
            return {};
        bool ok = false;
        const qint64 n = text.trimmed().toLongLong(&ok);
        // Integer columns hold 32 bits on the server; the embedded file is held to the same.
        if (!ok || n < INT32_MIN || n > INT32_MAX)
            return invalid();
        return QVariant(n);
    }
    case ColumnKind::Bytes:
        return text.isEmpty() ? QVariant() : QVariant(text.toLatin1());
    }
    return {};
}

QVariant boundValue(ColumnKind kind, const QVariant& value)
{
    if (!value.isNull() || value.metaType().isValid())
        return value;
    return kind == ColumnKind::Integer ? QVariant(QMetaType(QMetaType::LongLong))
           : kind == ColumnKind::Bytes ? QVariant(QMetaType(QMetaType::QByteArray))
                                       : QVariant(QMetaType(QMetaType::QString));
}

int RowWrite::columnOrFail(const QString& column)
{
    const int i = m_table.columnIndex(column);
    if (i < 0 && m_error.isEmpty())
        m_error = QStringLiteral("campo %1 não existe na tabela %2").arg(column, m_table.name);
    return i;
}

bool RowWrite::set(const QString& column, const QVariant& value)
{
    const int i = m_table.columnIndex(column);
    const qsizetype at = m_names.indexOf(column);
    const QVariant bound = boundValue(m_table.columns[std::size_t(i)].kind, value);
    if (at >= 0) {
        m_values[at] = bound;
    } else {
        m_names.append(column);
        m_values.append(bound);
    }
    return true;
}

bool RowWrite::setText(const QString& column, const QString& text)
{
    const int i = columnOrFail(column);
    if (i < 0)
        return false;
    const ColumnDef& c = m_table.columns[std::size_t(i)];
    if (c.kind == ColumnKind::Counter) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("o campo %1 é numerado pelo banco de dados").arg(column);
        return false;
    }
    QString why;
    const QVariant v = storedValue(c, text, &why);
    if (!why.isEmpty()) {
        if (m_error.isEmpty())
            m_error = why;
        return false;
    }
    return set(column, v);
}

bool RowWrite::setInteger(const QString& column, qint64 value)
{
    const int i = columnOrFail(column);
    if (i < 0)
        return false;
    const ColumnKind kind = m_table.columns[std::size_t(i)].kind;
    if (kind != ColumnKind::Integer || value < INT32_MIN || value > INT32_MAX)
        return setText(column, QString::number(value));
    return set(column, QVariant(value));
}

bool RowWrite::setBytes(const QString& column, const QByteArray& value)
{
    const int i = columnOrFail(column);
    if (i < 0)
        return false;
    if (m_table.columns[std::size_t(i)].kind != ColumnKind::Bytes) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("campo %1 não guarda bytes").arg(column);
        return false;
    }
    return set(column, value.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(value));
}

std::optional<qint64> RowWrite::insert(Database& db, QString* why) const
{
    if (refused()) {
        *why = m_error;
        return std::nullopt;
    }
    const QString table = quotedName(m_table.name);
    const QString key = quotedName(m_table.key);
    QString sql;
    if (m_names.isEmpty()) {
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2").arg(table, key);
    } else {
        QStringList names;
        QStringList marks;
        for (const QString& n : m_names) {
            names.append(quotedName(n));
            marks.append(QStringLiteral("?"));
        }
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                  .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")), key);
    }
    const SqlResult r = db.exec(sql, m_values);
    if (!r.ok || r.rows.isEmpty()) {
        *why = r.ok ? QStringLiteral("registro sem chave") : db.lastError();
        return std::nullopt;
    }
    return r.rows.first().value(0).toLongLong();
}

bool RowWrite::update(Database& db, qint64 key, QString* why) const
{
    if (refused()) {
        *why = m_error;
        return false;
    }
    if (m_names.isEmpty())
        return true;
    QStringList sets;
    for (const QString& n : m_names)
        sets.append(quotedName(n) + QStringLiteral(" = ?"));
    QVariantList values = m_values;
    values.append(key);
    const SqlResult r =
        db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                    .arg(quotedName(m_table.name), sets.join(QStringLiteral(", ")), quotedName(m_table.key)),
                values);
    if (!r.ok) {
        *why = db.lastError();
        return false;
    }
    if (r.rowsAffected == 0) {
        *why = QStringLiteral("o registro foi excluído por outra estação");
        return false;
    }
    return true;
}

} // namespace quorvex
