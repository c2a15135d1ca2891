#pragma once

#include "platform/database.h"
#include "storage/storagefailure.h"

#include <QString>
#include <QStringList>

namespace quorvex {

// The schema's version lives in the database itself ("SchemaVersion"). Each version's frozen
// statements (src/storage/migrations) run in one transaction; a database written by a newer
// program is refused and left as it is.
class DatabaseSchema
{
public:
    // The last version of src/storage/migrations: the current schema is what applying them all gives.
    static constexpr int kVersion = 3;
    // Taken on the server by every migration, and by the making of the unique exam index, so that
    // two workstations starting together do not both change the schema. An opening of a database
    // whose schema is current takes no lock.
    static constexpr qint64 kMigrationLock = 0x51756f7276;

    // Brings the schema up to date. `notice` receives what the user should know about the stored
    // data although the database can be used (exams stored twice by an earlier version); empty
    // when there is nothing to say.
    static Result<StorageFailure> prepare(Database& db, QString* notice = nullptr);
    // The unique index that keeps one exam number once within a patient's exams.
    static QString uniqueExamIndexName();
    // The version stored in the database; 0 for an empty database, -1 when it cannot be read.
    static int storedVersion(Database& db);

    // The statements that bring a database of version - 1 to `version` on the engine, in order:
    // the text of src/storage/migrations/NNNN-<migrationName>.sql as released, compiled in; empty for a
    // version without a file.
    static QStringList migrationStatements(int version, const SqlDialect& dialect);
    // Where that file is compiled in (":/quorvex/migrations/0001-sqlite.sql").
    static QString migrationFile(int version, const SqlDialect& dialect);
    // The statements of a migration file's text. A statement ends at a line that ends with ";"
    // (the ";" is not part of it) and may span lines; lines beginning with "--" and blank lines
    // between statements are left out.
    static QStringList statementsOf(const QString& text);
};

} // namespace quorvex
