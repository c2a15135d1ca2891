/*
 * Turns the settings file's Database section, or arguments from tools and tests, into
 * DatabaseSettings. Each factory starts from the struct's defaults and fills only the fields its
 * engine uses.
 */
#include "platform/databasesettings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace quorvex {

QString DatabaseSettings::defaultSqliteFile()
{
    // The same file for the program and its tools, whatever their application names.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Without a writable data location, the home folder's .local/share is used, so a path is still
    // produced.
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.local/share");
    return folder + QStringLiteral("/Quorvex/Quorvex.db");
}

DatabaseSettings DatabaseSettings::fromSettings(const QSettings& settings)
{
    DatabaseSettings s;
    const QString driver = settings.value(QStringLiteral("Database/Driver")).toString().trimmed();
    // Matched case-insensitively, so "qpsql" or "Postgres" also select the server. An unknown or
    // empty driver means the SQLite file.
    s.postgres = driver.compare(QLatin1String("QPSQL"), Qt::CaseInsensitive) == 0 ||
                 driver.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0 ||
                 driver.compare(QLatin1String("postgres"), Qt::CaseInsensitive) == 0;
    const QString name = settings.value(QStringLiteral("Database/Name")).toString();
    if (s.postgres) {
        s.host = settings.value(QStringLiteral("Database/Host")).toString();
        bool ok = false;
        const int port = settings.value(QStringLiteral("Database/Port")).toInt(&ok);
        // A port that is not a number or lies outside 1–65535 is ignored, which keeps the default
        // 5432.
        if (ok && port > 0 && port < 65536)
            s.port = port;
        s.name = name.isEmpty() ? QStringLiteral("quorvex") : name;
        s.user = settings.value(QStringLiteral("Database/User")).toString();
    } else {
        s.file = name.isEmpty() ? defaultSqliteFile() : name;
        // Only the default file may be created. A named file keeps the struct's MustExist.
        if (name.isEmpty())
            s.openMode = OpenMode::CreateIfMissing;
    }
    return s;
}

DatabaseSettings DatabaseSettings::sqliteFile(const QString& path, OpenMode mode)
{
    DatabaseSettings s;
    s.file = path;
    s.openMode = mode;
    return s;
}

DatabaseSettings DatabaseSettings::postgresServer(const QString& host, int port, const QString& name,
                                                  const QString& user)
{
    DatabaseSettings s;
    s.postgres = true;
    s.host = host;
    s.port = port;
    s.name = name;
    s.user = user;
    return s;
}

} // namespace quorvex
