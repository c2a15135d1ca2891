#include "storage/databaseschema.h"

#include "platform/database.h"
#include "storage/tableschema.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace quorvex {

namespace {

int readVersion(Database& db)
{
    const SqlResult r = db.exec(QStringLiteral("SELECT max(\"Versao\") FROM \"SchemaVersion\""));
    if (!r.ok)
        return -1;
    if (r.rows.isEmpty() || r.rows.first().value(0).isNull())
        return 0;
    return r.rows.first().value(0).toInt();
}

const QString kUniqueExamIndex = QStringLiteral("Paciente_idPaciente_Exame_unico");
// Lines of a duplicate report; the rest is counted.
constexpr int kReportLines = 20;

// -1 when the catalogue cannot be read.
int indexCount(Database& db, const QString& name)
{
    const SqlResult r = db.exec(db.dialect().indexCountQuery(), {name});
    return r.ok && !r.rows.isEmpty() ? r.rows.first().value(0).toInt() : -1;
}

// Inside a transaction: no other connection changes the schema until it ends.
bool takeMigrationLock(Database& db)
{
    const QString lock = db.dialect().migrationLockStatement();
    return lock.isEmpty() || db.exec(lock, {DatabaseSchema::kMigrationLock}).ok;
}

QString reportLines(const QList<QVariantList>& rows, const std::function<QString(const QVariantList&)>& line)
{
    QString text;
    for (int i = 0; i < rows.size() && i < kReportLines; ++i)
        text += QStringLiteral("\n  ") + line(rows[i]);
    if (rows.size() > kReportLines)
        text += QStringLiteral("\n  ... e mais %1").arg(rows.size() - kReportLines);
    return text;
}

// What the exams filed by an earlier version hold against the rule that an exam number is unique
// within a patient's exams: the report of repeated exams (and of one exam under namesakes).
struct Repeats
{
    bool read = false;
    bool repeated = false;
    QString text;
};

Repeats findRepeats(Database& db)
{
    Repeats out;
    const SqlResult repeated = db.exec(QStringLiteral(
        "SELECT p.\"idPaciente\", max(c.\"Nome\"), COALESCE(p.\"Exame\", ''), count(*) FROM \"Paciente\" p "
        "LEFT JOIN \"Cadastro\" c ON c.\"idPaciente\" = p.\"idPaciente\" "
        "GROUP BY p.\"idPaciente\", COALESCE(p.\"Exame\", '') HAVING count(*) > 1 ORDER BY 1, 3"));
    const SqlResult homonyms = db.exec(QStringLiteral(
        "SELECT c.\"Nome\", COALESCE(p.\"Exame\", ''), count(DISTINCT p.\"idPaciente\") FROM \"Paciente\" p "
        "JOIN \"Cadastro\" c ON c.\"idPaciente\" = p.\"idPaciente\" "
        "GROUP BY c.\"Nome\", COALESCE(p.\"Exame\", '') HAVING count(DISTINCT p.\"idPaciente\") > 1 "
        "ORDER BY 1, 2"));
    if (!repeated.ok || !homonyms.ok)
        return out;
    out.read = true;
    out.repeated = !repeated.rows.isEmpty();
    if (out.repeated) {
        out.text += QStringLiteral("Aviso: exames repetidos no mesmo paciente (mantidos; nenhum registro foi "
                                   "apagado):") +
                    reportLines(repeated.rows, [](const QVariantList& r) {
                        return QStringLiteral("paciente %1 (%2), exame \"%3\": %4 registros")
                            .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                                 r.value(3).toString());
                    });
    }
    if (!homonyms.rows.isEmpty()) {
        if (!out.text.isEmpty())
            out.text += QLatin1Char('\n');
        out.text += QStringLiteral("Aviso: o mesmo exame em pacientes diferentes de mesmo nome (mantidos; "
                                   "nenhum registro foi apagado):") +
                    reportLines(homonyms.rows, [](const QVariantList& r) {
                        return QStringLiteral("%1, exame \"%2\": %3 pacientes")
                            .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString());
                    });
    }
    return out;
}

// Exam numbers are unique within a patient's exams; an empty number counts as one number. A
// database filed by an earlier version (whose concurrent imports could store an exam twice) is
// checked once: repeated exams are kept and reported, never deleted, and the engine enforces the
// rule from the moment none is left. Until then the check and its report come at every opening,
// read without a lock, so that no opening waits for another workstation; only the making of the
// index takes the lock, once.
QString enforceUniqueExamNumbers(Database& db)
{
    if (indexCount(db, kUniqueExamIndex) > 0)
        return {};
    const auto notice = [](const QString& why) {
        return QStringLiteral("Aviso: o número único de exame por paciente não pôde ser verificado: ") + why;
    };
    const Repeats seen = findRepeats(db);
    if (!seen.read)
        return notice(db.lastError());
    // Nothing is enforced while repeated exams remain; they can be removed in the registry.
    if (seen.repeated)
        return seen.text;

    if (!db.begin())
        return notice(db.lastError());
    const auto abandon = [&] {
        const QString why = db.lastError();
        db.rollback();
        return notice(why);
    };
    if (!takeMigrationLock(db))
        return abandon();
    const int present = indexCount(db, kUniqueExamIndex);
    if (present < 0)
        return abandon();
    if (present > 0) {
        db.commit();
        return {};
    }
    // Seen again under the lock: an exam filed since the first look may repeat one.
    const Repeats locked = findRepeats(db);
    if (!locked.read)
        return abandon();
    if (locked.repeated) {
        db.rollback();
        return locked.text;
    }
    if (!db.exec(QStringLiteral(
                     "CREATE UNIQUE INDEX %1 ON \"Paciente\" (\"idPaciente\", COALESCE(\"Exame\", ''))")
                     .arg(quotedName(kUniqueExamIndex)))
             .ok)
        return abandon();
    if (!db.commit())
        return notice(db.lastError());
    return locked.text;
}

} // namespace

QString DatabaseSchema::migrationFile(int version, const SqlDialect& dialect)
{
    return QStringLiteral(":/quorvex/migrations/%1-%2.sql")
        .arg(version, 4, 10, QLatin1Char('0'))
        .arg(dialect.migrationName());
}

QStringList DatabaseSchema::migrationStatements(int version, const SqlDialect& dialect)
{
    QFile file(migrationFile(version, dialect));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return statementsOf(QString::fromUtf8(file.readAll()));
}

QStringList DatabaseSchema::statementsOf(const QString& text)
{
    QStringList statements;
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("--")) || (lines.isEmpty() && trimmed.isEmpty()))
            continue;
        lines.append(line);
        if (trimmed.endsWith(QLatin1Char(';'))) {
            QString statement = lines.join(QLatin1Char('\n')).trimmed();
            statement.chop(1);
            statements.append(statement);
            lines.clear();
        }
    }
    // A last statement without its ";" still runs, so that nothing of the file is left out.
    if (!lines.isEmpty())
        statements.append(lines.join(QLatin1Char('\n')).trimmed());
    return statements;
}

QString DatabaseSchema::uniqueExamIndexName()
{
    return kUniqueExamIndex;
}

int DatabaseSchema::storedVersion(Database& db)
{
    return readVersion(db);
}

Result<StorageFailure> DatabaseSchema::prepare(Database& db, QString* notice)
{
    if (notice)
        notice->clear();
    const auto fail = [](const QString& why) {
        return Result<StorageFailure>(StorageFailure::DatabaseError, why);
    };

    int version = readVersion(db);
    if (version > kVersion)
        return {StorageFailure::NewerSchema, QString::number(version)};
    if (version == kVersion) {
        const QString said = enforceUniqueExamNumbers(db);
        if (notice)
            *notice = said;
        return {};
    }

    for (int next = std::max(version, 0) + 1; next <= kVersion; ++next) {
        const QStringList statements = migrationStatements(next, db.dialect());
        if (statements.isEmpty())
            return fail(QStringLiteral("a versão %1 do esquema não está no programa").arg(next));
        if (!db.begin())
            return fail(db.lastError());
        bool ok = takeMigrationLock(db);
        if (ok)
            ok = db.exec(QStringLiteral(
                             "CREATE TABLE IF NOT EXISTS \"SchemaVersion\" (\"Versao\" integer NOT NULL)"))
                     .ok;
        int current = ok ? readVersion(db) : -1;
        ok = ok && current >= 0;
        if (ok && current < next) {
            for (const QString& statement : statements) {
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
            return prepare(db, notice);
    }
    const QString said = enforceUniqueExamNumbers(db);
    if (notice)
        *notice = said;
    return {};
}

} // namespace quorvex
