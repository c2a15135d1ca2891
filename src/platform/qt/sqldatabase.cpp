#include "platform/qt/sqldatabase.h"

#include "platform/postgresdialect.h"
#include "platform/sqlitedialect.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace quorvex {

namespace {

QAtomicInt g_connectionCounter;

// Makes the missing folders of `path`, each readable by this user alone (the umask may only take
// more away).
bool makeFolders(const QString& path)
{
    QDir dir(path);
    if (dir.exists())
        return true;
    const QString parent = QFileInfo(dir.absolutePath()).absolutePath();
    if (parent == dir.absolutePath() || !makeFolders(parent))
        return false;
    return QDir().mkdir(dir.absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
           dir.exists();
}

// An empty file is an empty SQLite database. Created here, it is readable by this user alone;
// the engine gives its write-ahead files the same mode.
bool createDatabaseFile(const QString& path, QString* why)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        return true;
    *why = file.errorString();
    return false;
}

QString errorText(const QSqlError& e)
{
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.driverText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    return text;
}

} // namespace

SqlDatabase::SqlDatabase()
    : m_connectionName(QStringLiteral("quorvex-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1))),
      m_dialect(&dialectFor(DatabaseSettings()))
{}

const SqlDialect& SqlDatabase::dialectFor(const DatabaseSettings& settings)
{
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    if (settings.postgres)
        return postgres;
    return sqlite;
}

SqlDatabase::~SqlDatabase()
{
    close();
}

std::unique_ptr<Database> SqlDatabase::connect(const DatabaseSettings& settings, QString* message)
{
    auto db = std::make_unique<SqlDatabase>();
    if (!db->open(settings, message))
        return nullptr;
    return db;
}

bool SqlDatabase::open(const DatabaseSettings& settings, QString* message)
{
    close();
    m_createdFile.clear();
    if (connect(settings)) {
        m_lastError.clear();
        return true;
    }
    if (message)
        *message = QStringLiteral("Erro Banco de dados : ") + m_lastError;
    close();
    // A file made for this attempt is not left behind as an empty database.
    if (!m_createdFile.isEmpty())
        QFile::remove(m_createdFile);
    return false;
}

bool SqlDatabase::connect(const DatabaseSettings& settings)
{
    auto fail = [&](const QString& why) {
        m_lastError = why;
        return false;
    };

    m_dialect = &dialectFor(settings);
    m_lockTimeoutMs = std::max(settings.lockTimeoutMs, 1);
    const QString driver = m_dialect->driver();
    if (!QSqlDatabase::isDriverAvailable(driver))
        return fail(QStringLiteral("driver %1 não instalado").arg(driver));

    QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_connectionName);
    if (!m_dialect->storedInFile()) {
        db.setHostName(settings.host);
        db.setPort(settings.port);
        db.setDatabaseName(settings.name);
        db.setUserName(settings.user);
        // No password here: the server's client library reads the user's password or service file.
    } else {
        if (settings.file.isEmpty())
            return fail(QStringLiteral("arquivo do banco de dados não informado"));
        const QFileInfo info(settings.file);
        if (!info.exists()) {
            if (settings.openMode == DatabaseSettings::OpenMode::MustExist || settings.readOnly)
                return fail(QStringLiteral("arquivo não encontrado: %1").arg(settings.file));
            if (!makeFolders(info.absolutePath()))
                return fail(QStringLiteral("pasta não pode ser criada: %1").arg(info.absolutePath()));
            QString why;
            if (!createDatabaseFile(settings.file, &why))
                return fail(QStringLiteral("arquivo não pode ser criado: %1: %2").arg(settings.file, why));
            m_createdFile = settings.file;
        } else if (info.isDir()) {
            return fail(QStringLiteral("não é um arquivo: %1").arg(settings.file));
        }
        db.setDatabaseName(settings.file);
    }
    db.setConnectOptions(m_dialect->connectOptions(settings, m_lockTimeoutMs));
    if (!db.open())
        return fail(errorText(db.lastError()));

    for (const QString& statement : m_dialect->sessionStatements(settings.readOnly)) {
        if (!runPlain(statement))
            return fail(m_lastError);
    }
    return true;
}

void SqlDatabase::close()
{
    qDeleteAll(m_statements);
    m_statements.clear();
    m_depth = 0;
    m_rollbackOnly = false;
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

bool SqlDatabase::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) &&
           QSqlDatabase::database(m_connectionName, false).isOpen();
}

QSqlQuery* SqlDatabase::prepared(const QString& sql)
{
    auto it = m_statements.find(sql);
    if (it != m_statements.end())
        return it.value();
    auto query = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_connectionName, false));
    query->setForwardOnly(true);
    if (!query->prepare(sql)) {
        recordError(query->lastError());
        return nullptr;
    }
    return *m_statements.insert(sql, query.release());
}

SqlResult SqlDatabase::exec(const QString& sql, const QVariantList& values)
{
    SqlResult result;
    if (!isOpen()) {
        m_lastError = QStringLiteral("banco de dados fechado");
        m_lastBusy = false;
        return result;
    }
    // A statement without values runs unprepared: the server cannot prepare schema statements.
    std::unique_ptr<QSqlQuery> direct;
    QSqlQuery* q = nullptr;
    if (values.isEmpty()) {
        direct = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_connectionName, false));
        direct->setForwardOnly(true);
        if (!direct->exec(sql)) {
            recordError(direct->lastError());
            return result;
        }
        q = direct.get();
    } else {
        q = prepared(sql);
        if (!q)
            return result;
    }
    for (int i = 0; i < values.size(); ++i)
        q->bindValue(i, values[i]);
    if (!direct && !q->exec()) {
        recordError(q->lastError());
        q->finish();
        return result;
    }
    if (q->isSelect()) {
        const int columns = q->record().count();
        while (q->next()) {
            QVariantList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row.append(q->value(c));
            result.rows.append(std::move(row));
        }
        if (q->lastError().isValid()) {
            recordError(q->lastError());
            q->finish();
            return result;
        }
    }
    result.rowsAffected = q->numRowsAffected();
    // A finished statement holds no read lock on the file.
    q->finish();
    result.ok = true;
    return result;
}

bool SqlDatabase::runPlain(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    if (!q.exec(sql)) {
        recordError(q.lastError());
        return false;
    }
    return true;
}

void SqlDatabase::recordError(const QSqlError& error)
{
    m_lastError = errorText(error);
    m_lastBusy = m_dialect->isBusy(error.nativeErrorCode());
}

bool SqlDatabase::begin()
{
    if (m_depth > 0) {
        ++m_depth;
        return true;
    }
    if (!isOpen()) {
        m_lastError = QStringLiteral("banco de dados fechado");
        m_lastBusy = false;
        return false;
    }
    if (!runPlain(m_dialect->beginStatement()))
        return false;
    m_depth = 1;
    m_rollbackOnly = false;
    return true;
}

bool SqlDatabase::beginExclusive(int key)
{
    const bool outermost = m_depth == 0;
    if (!begin())
        return false;
    bool ok = true;
    for (const QString& statement : m_dialect->exclusiveStatements(outermost, m_lockTimeoutMs))
        ok = ok && runPlain(statement);
    const QString lock = m_dialect->exclusiveLockStatement();
    ok = ok && (lock.isEmpty() || exec(lock, {key}).ok);
    if (!ok)
        rollback();
    return ok;
}

bool SqlDatabase::commit()
{
    if (m_depth == 0)
        return false;
    if (--m_depth > 0)
        return !m_rollbackOnly;
    if (m_rollbackOnly) {
        runPlain(QStringLiteral("ROLLBACK"));
        m_rollbackOnly = false;
        return false;
    }
    if (!runPlain(QStringLiteral("COMMIT"))) {
        const QString why = m_lastError;
        runPlain(QStringLiteral("ROLLBACK"));
        m_lastError = why;
        return false;
    }
    return true;
}

void SqlDatabase::rollback()
{
    if (m_depth == 0)
        return;
    if (--m_depth > 0) {
        m_rollbackOnly = true;
        return;
    }
    const QString why = m_lastError;
    runPlain(QStringLiteral("ROLLBACK"));
    m_lastError = why;
    m_rollbackOnly = false;
}

} // namespace quorvex
