#pragma once

#include <QString>

class QSettings;

namespace quorvex {

// Where the database lives: an SQLite file on this workstation (the default), or a PostgreSQL
// server shared by the clinic's workstations. The server's password is never kept here: libpq
// finds it in the user's password file (~/.pgpass or PGPASSFILE) or a service file.
struct DatabaseSettings
{
    enum class OpenMode
    {
        CreateIfMissing,
        MustExist
    };

    bool postgres = false;
    // SQLite: the database file.
    QString file;
    // PostgreSQL: host name, or the folder of a local socket when it begins with '/'.
    QString host;
    int port = 5432;
    QString name;
    QString user;
    // SQLite only: whether a missing file becomes a new, empty database (its folder made for this
    // user alone) or is an error, so that a mistyped path never files exams into a new database.
    OpenMode openMode = OpenMode::MustExist;
    // SQLite only: open without write access.
    bool readOnly = false;
    // How long a search-and-write waits for another connection's lock before it fails.
    int lockTimeoutMs = 5000;
    // PostgreSQL only: further libpq connection options ("keyword=value", separated by ';'),
    // given by tools and tests, never read from the settings file.
    QString options;

    // The embedded default: Quorvex/Quorvex.db in the user's data folder
    // (~/.local/share/Quorvex/Quorvex.db on Linux).
    static QString defaultSqliteFile();
    // Section `Database` of the settings file: `Driver` ("QPSQL" or "PostgreSQL" selects the server;
    // anything else, or no section, the SQLite file), `Host`, `Port`, `Name` (database name, or the
    // SQLite file's path), `User`. Only the default SQLite file may be created when it is missing;
    // a file named in the settings must exist.
    static DatabaseSettings fromSettings(const QSettings& settings);
    static DatabaseSettings sqliteFile(const QString& path, OpenMode mode);
    // A PostgreSQL server's database `name`, as `user`.
    static DatabaseSettings postgresServer(const QString& host, int port, const QString& name,
                                           const QString& user);
};

} // namespace quorvex
