#pragma once

#include <QString>

namespace quorvex {

class Database;

// The schema's version lives in the database itself ("SchemaVersion"). Each numbered migration
// runs in one transaction; a database written by a newer program is refused and left as it is.
class DatabaseSchema
{
public:
    static constexpr int kVersion = 1;

    // Brings the schema up to date. False with the message for the user when it cannot.
    static bool prepare(Database& db, QString* message);
    // The version stored in the database; 0 for an empty database, -1 when it cannot be read.
    static int storedVersion(Database& db);
};

} // namespace quorvex
