#include "storage/userrecords.h"

#include "format/parsers.h"
#include "format/texts.h"
#include "platform/database.h"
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
    QString (*text)(const User&);
    void (*setText)(User&, const QString&);
};

// The columns in table order, the key apart. The date of birth and the CPF are stored as the mask
// texts they arrived as; an unrecognised profile keeps its text.
const UserColumnDef kColumns[] = {
    {"Nome", [](const User& u) { return u.name; }, [](User& u, const QString& t) { u.name = t; }},
    {"Perfil", [](const User& u) { return format::profileText(u.profile, u.otherProfile); },
     [](User& u, const QString& t) {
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
    return i < 0 ? 0 : table().columns[std::size_t(i)].width;
}

const QString kDeletedElsewhere = QStringLiteral("o registro foi excluído por outra estação");

StorageFailure failed()
{
    return StorageFailure::DatabaseError;
}

// Why the column cannot hold the text; empty when it can.
QString refusal(const char* column, const QString& text)
{
    // Neither engine keeps a null character alike (one stores it, the other refuses the text).
    if (text.contains(QChar(0)))
        return QStringLiteral("o campo %1 contém um caractere nulo").arg(QLatin1String(column));
    // A text longer than its column is refused rather than cut short.
    if (text.size() > widthOf(column))
        return QStringLiteral("valor inválido \"%1\" para o campo %2").arg(text, QLatin1String(column));
    return {};
}

// An empty text is stored as null, typed so that every driver binds it.
QVariant stored(const QString& text)
{
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

QString selectList()
{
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
        break;
    }
    return "Login";
}

// Whether a stored text can equal `value`: an empty text is stored as null, and a text the
// column cannot hold is never stored.
bool canMatch(const char* column, const QString& value)
{
    return !value.isEmpty() && refusal(column, value).isEmpty();
}

// The users' grid: its columns, read in the order of the name.
KeysetSource gridSource()
{
    KeysetSource s;
    s.table = table().name;
    s.key = table().key;
    s.sortColumn = QStringLiteral("Nome");
    s.columns = {QStringLiteral("Nome"), QStringLiteral("Perfil"), QStringLiteral("Nascimento"),
                 QStringLiteral("CRM")};
    return s;
}

UserRow gridRow(const PageRow& row)
{
    const auto kindOf = [](const char* column) {
        const int i = table().columnIndex(QString::fromLatin1(column));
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
    if (!found)
        return {failed(), found.detail()};
    return found;
}

ResultOf<Page<UserRow>, StorageFailure> UserRecords::findUsers(const QString& prefix,
                                                               const PageRequest& request)
{
    return readSearchPage<UserRow>(m_db, gridSource(), prefix, request, failed(), gridRow);
}

ResultOf<qint64, StorageFailure> UserRecords::userCount()
{
    const SqlResult r = m_db.exec(QStringLiteral("SELECT count(*) FROM ") + tableName());
    if (!r.ok || r.rows.isEmpty())
        return {failed(), m_db.lastError()};
    return r.rows.first().value(0).toLongLong();
}

ResultOf<std::optional<domain::User>, StorageFailure> UserRecords::userByLogin(const QString& login)
{
    if (!canMatch("Login", login))
        return std::optional<User>();
    const SqlResult r = m_db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4 LIMIT 1")
                                      .arg(selectList(), tableName(), name("Login"), keyName()),
                                  {login});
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
    if (!canMatch(c, value))
        return std::optional<UserId>();
    const SqlResult r = m_db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %1 LIMIT 1")
                                      .arg(keyName(), tableName(), name(c)),
                                  {value});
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
    if (r.rows.isEmpty())
        return {failed(), kDeletedElsewhere};
    return userFromRow(r.rows.first());
}

ResultOf<domain::UserId, StorageFailure> UserRecords::saveUser(const domain::User& user)
{
    QStringList names;
    QVariantList values;
    for (const UserColumnDef& c : kColumns) {
        const QString text = c.text(user);
        if (const QString why = refusal(c.name, text); !why.isEmpty())
            return {failed(), why};
        names.append(name(c.name));
        values.append(stored(text));
    }
    if (!user.id.valid()) {
        QStringList marks;
        for (qsizetype i = 0; i < names.size(); ++i)
            marks.append(QStringLiteral("?"));
        const SqlResult r = m_db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                                          .arg(tableName(), names.join(QStringLiteral(", ")),
                                               marks.join(QStringLiteral(", ")), keyName()),
                                      values);
        if (!r.ok || r.rows.isEmpty())
            return {failed(), r.ok ? QStringLiteral("registro sem chave") : m_db.lastError()};
        return UserId{r.rows.first().value(0).toLongLong()};
    }
    QStringList sets;
    for (const QString& n : names)
        sets.append(n + QStringLiteral(" = ?"));
    values.append(user.id.value);
    const SqlResult r = m_db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                      .arg(tableName(), sets.join(QStringLiteral(", ")), keyName()),
                                  values);
    if (!r.ok)
        return {failed(), m_db.lastError()};
    if (r.rowsAffected == 0)
        return {failed(), kDeletedElsewhere};
    return user.id;
}

Result<StorageFailure> UserRecords::replacePasswordHash(domain::UserId id, const QByteArray& hash)
{
    const QString text = QString::fromLatin1(hash);
    if (const QString why = refusal("Senha", text); !why.isEmpty())
        return {failed(), why};
    const SqlResult r = m_db.exec(
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(tableName(), name("Senha"), keyName()),
        {stored(text), id.value});
    if (!r.ok)
        return {failed(), m_db.lastError()};
    if (r.rowsAffected == 0)
        return {failed(), kDeletedElsewhere};
    return {};
}

Result<StorageFailure> UserRecords::deleteUser(domain::UserId id)
{
    const SqlResult r =
        m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(tableName(), keyName()), {id.value});
    if (!r.ok)
        return {failed(), m_db.lastError()};
    return {};
}

} // namespace quorvex
