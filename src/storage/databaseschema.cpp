#include "storage/databaseschema.h"

#include "platform/database.h"
#include "storage/tableschema.h"

#include <QStringList>

#include <algorithm>

namespace quorvex {

namespace {

// Taken inside every migration on the server, so two workstations starting together do not
// both create the tables.
constexpr qint64 kMigrationLock = 0x51756f7276;

QStringList migration(int version, Database::Engine engine)
{
    QStringList statements;
    switch (version) {
    case 1:
        statements
            << TableDef::cadastro().createSql(engine) << TableDef::paciente().createSql(engine)
            << TableDef::usuarios().createSql(engine)
            // Each index ends with the key, so that it gives the table's order (field, key)
            // without sorting: a begins-with search reads one entry.
            << QStringLiteral("CREATE INDEX \"Cadastro_Nome\" ON \"Cadastro\" (\"Nome\", \"idPaciente\")")
            << QStringLiteral("CREATE INDEX \"Paciente_idPaciente_Exame\" ON \"Paciente\" "
                              "(\"idPaciente\", \"Exame\", \"Registro\")")
            << QStringLiteral("CREATE INDEX \"Usuarios_Nome\" ON \"Usuarios\" (\"Nome\", \"Registro\")")
            << QStringLiteral("CREATE INDEX \"Usuarios_Login\" ON \"Usuarios\" (\"Login\", \"Registro\")");
        break;
    default:
        break;
    }
    return statements;
}

int readVersion(Database& db)
{
    const SqlResult r = db.exec(QStringLiteral("SELECT max(\"Versao\") FROM \"SchemaVersion\""));
    if (!r.ok)
        return -1;
    if (r.rows.isEmpty() || r.rows.first().value(0).isNull())
        return 0;
    return r.rows.first().value(0).toInt();
}

QString dbError(const QString& why)
{
    return QStringLiteral("Erro Banco de dados : ") + why;
}

} // namespace

int DatabaseSchema::storedVersion(Database& db)
{
    return readVersion(db);
}

bool DatabaseSchema::prepare(Database& db, QString* message)
{
    auto fail = [&](const QString& why) {
        if (message)
            *message = dbError(why);
        return false;
    };

    int version = readVersion(db);
    if (version > kVersion) {
        return fail(QStringLiteral("o banco de dados foi gravado por uma versão mais nova do programa "
                                   "(esquema %1; esta versão conhece até o esquema %2). Atualize o programa.")
                        .arg(version)
                        .arg(kVersion));
    }
    if (version == kVersion)
        return true;

    for (int next = std::max(version, 0) + 1; next <= kVersion; ++next) {
        if (!db.begin())
            return fail(db.lastError());
        bool ok = true;
        if (db.engine() == Database::Engine::Postgres)
            ok = db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kMigrationLock}).ok;
        if (ok)
            ok = db.exec(QStringLiteral(
                             "CREATE TABLE IF NOT EXISTS \"SchemaVersion\" (\"Versao\" integer NOT NULL)"))
                     .ok;
        int current = ok ? readVersion(db) : -1;
        ok = ok && current >= 0;
        if (ok && current < next) {
            for (const QString& statement : migration(next, db.engine())) {
                if (!db.exec(statement).ok) {
                    ok = false;
                    break;
                }
            }
            ok = ok &&
                 db.exec(QStringLiteral("INSERT INTO \"SchemaVersion\" (\"Versao\") VALUES (?)"), {next}).ok;
        }
        if (!ok) {
            const QString why = db.lastError();
            db.rollback();
            return fail(why);
        }
        if (!db.commit())
            return fail(db.lastError());
        if (current > kVersion)
            return prepare(db, message);
    }
    return true;
}

} // namespace quorvex
