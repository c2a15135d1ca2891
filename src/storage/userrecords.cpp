/*
 * Maps domain users to rows of the users table and back through one column list, kColumns, whose
 * order fixes both the SELECT list and how each row is read. Each lookup value first goes through
 * exactText with its column's width, and no value from it answers "no user" without a query.
 * Writes go through RowWrite, which inserts or updates by key. The grid's searches and paging use
 * the keyset helpers with a four-column source sorted by name. Every failure is reported as a
 * database error carrying the engine's or writer's detail.
 */
#include "storage/userrecords.h"

#include "format/parsers.h"
#include "format/texts.h"
#include "platform/database.h"
#include "storage/rowwrite.h"
#include "storage/tableschema.h"

#include <QStringList>
#include <QVariant>

namespace quorvex {

namespace {

using domain::User;
using domain::UserId;

// One stored column of a user: its name and how the user's value is read from and written to it.
struct UserColumnDef
{
    const char* name;
    // Gives the user's value as the text saved in the column; setText turns that text back into
    // the field, so a user loads as it was saved only while the two agree.
    QString (*text)(const User&);
    void (*setText)(User&, const QString&);
};

// The columns in table order, the key apart. The date of birth and the CPF are stored as the mask
// texts they arrived as; an unrecognised profile keeps its text.
const UserColumnDef kColumns[] = {
    {"Nome", [](const User& u) { return u.name; }, [](User& u, const QString& t) { u.name = t; }},
    {"Perfil", [](const User& u) { return format::profileText(u.profile, u.otherProfile); },
     [](User& u, const QString& t) {
         // The profile is parsed from the text. Only an Other profile keeps the text in
         // otherProfile, so that profileText can write it back unchanged. A known profile clears
         // any earlier text.
         u.profile = format::profile(t);
         u.otherProfile = u.profile == domain::Profile::Other ? t : QString();
     }},
    {"Nascimento", [](const User& u) { return format::text(u.birthDate); },
     [](User& u, const QString& t) { u.birthDate = format::date(t); }},
    {"CPF", [](const User& u) { return format::text(u.cpf); },
     [](User& u, const QString& t) { u.cpf = format::cpf(t); }},
    {"CRM", [](const User& u) { return u.crm; }, [](User& u, const QString& t) { u.crm = t; }},
    {"Telefone", [](const User& u) { return u.phone; }, [](User& u, const QString& t) { u.phone = t; }},
    {"Login", [](const User& u) { return u.login; }, [](User& u, const QString& t) { u.login = t; }},
    {"Senha", [](const User& u) { return QString::fromLatin1(u.passwordHash); },
     [](User& u, const QString& t) { u.passwordHash = t.toUtf8(); }},
    {"Email", [](const User& u) { return u.email; }, [](User& u, const QString& t) { u.email = t; }},
    {"OBS", [](const User& u) { return u.notes; }, [](User& u, const QString& t) { u.notes = t; }},
};

const TableDef& table()
{
    return TableDef::usuarios();
}

QString name(const char* column)
{
    return quotedName(QString::fromLatin1(column));
}

QString tableName()
{
    return quotedName(table().name);
}

QString keyName()
{
    return quotedName(table().key);
}

int widthOf(const char* column)
{
    const int i = table().columnIndex(QString::fromLatin1(column));
    // A column the table definition does not list gives width 0, which is passed on to exactText
    // as it is.
    return i < 0 ? 0 : table().columns[std::size_t(i)].width;
}

StorageFailure failed()
{
    return StorageFailure::DatabaseError;
}

QString selectList()
{
    // The key comes first because userFromRow reads it at index 0 and the kColumns values from
    // index 1 on, in this same order; the two must change together.
    QStringList names{keyName()};
    for (const UserColumnDef& c : kColumns)
        names.append(name(c.name));
    return names.join(QStringLiteral(", "));
}

User userFromRow(const QVariantList& row)
{
    User u;
    u.id = UserId{row.value(0).toLongLong()};
    int i = 1;
    // A row shorter than expected fills the missing fields from empty text, since QList::value
    // gives a default QVariant out of range.
    for (const UserColumnDef& c : kColumns)
        c.setText(u, row.value(i++).toString());
    return u;
}

const char* columnName(UserColumn column)
{
    switch (column) {
    case UserColumn::Name:
        return "Nome";
    case UserColumn::Crm:
        return "CRM";
    case UserColumn::Login:
        // Login, and any value outside the enum, leaves the switch and gets the login column.
        break;
    }
    return "Login";
}

// The users' grid: its columns, read in the order of the name.
KeysetSource gridSource()
{
    KeysetSource s;
    s.table = table().name;
    s.key = table().key;
    s.sortColumn = QStringLiteral("Nome");
    // gridRow reads values 0 to 3 in this order, so a change here needs the same change there.
    s.columns = {QStringLiteral("Nome"), QStringLiteral("Perfil"), QStringLiteral("Nascimento"),
                 QStringLiteral("CRM")};
    return s;
}

UserRow gridRow(const PageRow& row)
{
    const auto kindOf = [](const char* column) {
        const int i = table().columnIndex(QString::fromLatin1(column));
        // A column missing from the table definition is formatted as text.
        return i < 0 ? ColumnKind::Text : table().columns[std::size_t(i)].kind;
    };
    UserRow u;
    u.id = UserId{row.key.id};
    u.key = row.key;
    u.name = columnText(kindOf("Nome"), row.values.value(0));
    u.profile = columnText(kindOf("Perfil"), row.values.value(1));
    u.birthDate = columnText(kindOf("Nascimento"), row.values.value(2));
    u.crm = columnText(kindOf("CRM"), row.values.value(3));
    return u;
}

} // namespace

ResultOf<std::optional<RowKey>, StorageFailure> UserRecords::firstUserBeginningWith(const QString& prefix)
{
    auto found = firstMatch(m_db, gridSource(), prefix);
    // A failed search keeps its detail but is reported as a database error.
    if (!found)
        return {failed(), found.detail()};
    return found;
}

ResultOf<Page<UserRow>, StorageFailure> UserRecords::findUsers(const QString& prefix,
                                                               const PageRequest& request)
{
    // readSearchPage reports its failures with failed() and turns each page row into a UserRow
    // through gridRow.
    return readSearchPage<UserRow>(m_db, gridSource(), prefix, request, failed(), gridRow);
}

ResultOf<qint64, StorageFailure> UserRecords::userCount()
{
    const SqlResult r = m_db.exec(QStringLiteral("SELECT count(*) FROM ") + tableName());
    // A result with no row counts as a failure, not as zero users.
    if (!r.ok || r.rows.isEmpty())
        return {failed(), m_db.lastError()};
    return r.rows.first().value(0).toLongLong();
}

ResultOf<std::optional<domain::User>, StorageFailure> UserRecords::userByLogin(const QString& login)
{
    const std::optional<QVariant> value = exactText(login, widthOf("Login"));
    if (!value)
        return std::optional<User>();
    // ORDER BY the key with LIMIT 1 makes several users with one login give the one with the
    // lowest key.
    const SqlResult r = m_db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4 LIMIT 1")
                                      .arg(selectList(), tableName(), name("Login"), keyName()),
                                  {*value});
    if (!r.ok)
        return {failed(), m_db.lastError()};
    if (r.rows.isEmpty())
        return std::optional<User>();
    return std::optional<User>(userFromRow(r.rows.first()));
}

ResultOf<std::optional<domain::UserId>, StorageFailure> UserRecords::userWith(UserColumn column,
                                                                              const QString& value)
{
    const char* c = columnName(column);
    const std::optional<QVariant> stored = exactText(value, widthOf(c));
    if (!stored)
        return std::optional<UserId>();
    // %1 is used twice: the key is both the column read and the order, so the lowest key among the
    // matching users is given.
    const SqlResult r = m_db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %1 LIMIT 1")
                                      .arg(keyName(), tableName(), name(c)),
                                  {*stored});
    if (!r.ok)
        return {failed(), m_db.lastError()};
    if (r.rows.isEmpty())
        return std::optional<UserId>();
    return std::optional<UserId>(UserId{r.rows.first().value(0).toLongLong()});
}

ResultOf<domain::User, StorageFailure> UserRecords::loadUser(domain::UserId id)
{
    const SqlResult r =
        m_db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(selectList(), tableName(), keyName()),
                  {id.value});
    if (!r.ok)
        return {failed(), m_db.lastError()};
    // Reading no row for a key counts as a failure, with a message for the window.
    if (r.rows.isEmpty())
        return {failed(), QStringLiteral("o registro foi excluído por outra estação")};
    return userFromRow(r.rows.first());
}

ResultOf<domain::UserId, StorageFailure> UserRecords::saveUser(const domain::User& user)
{
    RowWrite row(table());
    // Every kColumns column is set, so an update rewrites the whole stored user, including the
    // password hash held in `user`.
    for (const UserColumnDef& c : kColumns)
        row.setText(QString::fromLatin1(c.name), c.text(user));
    QString why;
    // An id that is not valid means a new user, and the key from the insert becomes its id.
    if (!user.id.valid()) {
        const std::optional<qint64> key = row.insert(m_db, &why);
        if (!key)
            return {failed(), why};
        return UserId{*key};
    }
    if (!row.update(m_db, user.id.value, &why))
        return {failed(), why};
    return user.id;
}

Result<StorageFailure> UserRecords::replacePasswordHash(domain::UserId id, const QByteArray& hash)
{
    RowWrite row(table());
    // Only the Senha column is set, so the update leaves the other columns as stored.
    row.setText(QStringLiteral("Senha"), QString::fromLatin1(hash));
    if (QString why; !row.update(m_db, id.value, &why))
        return {failed(), why};
    return {};
}

Result<StorageFailure> UserRecords::deleteUser(domain::UserId id)
{
    const SqlResult r =
        m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(tableName(), keyName()), {id.value});
    // The number of rows deleted is not checked, so a missing user still succeeds.
    if (!r.ok)
        return {failed(), m_db.lastError()};
    return {};
}

} // namespace quorvex
