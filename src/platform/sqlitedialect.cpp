#include "platform/sqlitedialect.h"

#include "platform/databasesettings.h"

namespace quorvex {

QString SqliteDialect::driver() const
{
    return QStringLiteral("QSQLITE");
}

QString SqliteDialect::connectOptions(const DatabaseSettings& settings, int lockTimeoutMs) const
{
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(lockTimeoutMs);
    if (settings.readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    return options;
}

QStringList SqliteDialect::sessionStatements(bool readOnly) const
{
    // A committed exam must survive a power cut; exams always name an existing patient. Any read
    // tells a file that is not a database.
    QStringList statements = {QStringLiteral("PRAGMA foreign_keys = ON"),
                              QStringLiteral("PRAGMA synchronous = FULL"),
                              QStringLiteral("SELECT count(*) FROM sqlite_master")};
    if (!readOnly)
        statements.append(QStringLiteral("PRAGMA journal_mode = WAL"));
    return statements;
}

QString SqliteDialect::beginStatement() const
{
    // The write lock at once, so that two writers never deadlock half way.
    return QStringLiteral("BEGIN IMMEDIATE");
}

QStringList SqliteDialect::exclusiveStatements(bool, int) const
{
    // BEGIN IMMEDIATE has taken the write lock; a nested call is already inside it.
    return {};
}

bool SqliteDialect::isBusy(const QString& nativeCode) const
{
    // BUSY and LOCKED (primary codes 5 and 6), with or without an extended code.
    bool ok = false;
    const int primary = nativeCode.toInt(&ok) & 0xff;
    return ok && (primary == 5 || primary == 6);
}

QString SqliteDialect::migrationName() const
{
    return QStringLiteral("sqlite");
}

QString SqliteDialect::indexCountQuery() const
{
    return QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?");
}

QString SqliteDialect::columnType(ColumnKind kind, int) const
{
    // Dates and times are kept as ISO texts; the width of a text is checked by the program.
    switch (kind) {
    case ColumnKind::Counter:
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case ColumnKind::Integer:
        return QStringLiteral("integer");
    case ColumnKind::Text:
    case ColumnKind::Memo:
    case ColumnKind::Date:
    case ColumnKind::Time:
        return QStringLiteral("TEXT");
    case ColumnKind::Bytes:
        return QStringLiteral("BLOB");
    }
    return {};
}

} // namespace quorvex
