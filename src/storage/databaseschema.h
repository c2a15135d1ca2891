#pragma once

#include "storage/storagefailure.h"

#include <QString>

namespace quorvex {

class Database;

// The schema's version lives in the database itself ("SchemaVersion"). Each numbered migration
// runs in one transaction; a database written by a newer program is refused and left as it is.
class DatabaseSchema
{
public:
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
};

} // namespace quorvex
