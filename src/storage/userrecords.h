#pragma once

#include "domain/id.h"
#include "domain/user.h"
#include "storage/keysetpage.h"
#include "storage/storagefailure.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorvex {

class Database;

// The columns a new user may not repeat.
enum class UserColumn
{
    Name,
    Crm,
    Login
};

// One user as the users' grid shows it: the name, the profile and the CRM as stored, the date of
// birth as the windows show a date.
struct UserRow
{
    domain::UserId id;
    RowKey key;
    QString name;
    QString profile;
    QString birthDate;
    QString crm;
};

// The users of the clinic, table "Usuarios", read and written as domain users. Holds no row
// between calls: every operation reads or writes what it is asked about, each value bound to its
// statement. Lookups compare exactly, as the engine compares texts: case and trailing blanks count,
// and a value longer than its column (or holding a null character, or empty) matches no user.
class UserRecords
{
public:
    explicit UserRecords(Database& db) : m_db(db) {}

    ResultOf<qint64, StorageFailure> userCount();
    // Without request.from: the rows around the first user, in name order, whose name begins with
    // `prefix` (`%` and `_` plain), up to request.count of them, half before it; `match` is its
    // index, and no rows and -1 when no name begins so. With request.from: the next rows that way.
    ResultOf<Page<UserRow>, StorageFailure> findUsers(const QString& prefix, const PageRequest& request);
    // Where the first user, in name order, whose name begins with `prefix` stands; none when no
    // name begins so. One row read: what the users' grid asks at each key press.
    ResultOf<std::optional<RowKey>, StorageFailure> firstUserBeginningWith(const QString& prefix);
    // The user whose login is exactly `login`; none when no user has it. Several users with one
    // login (rows written by other programs) give the first by its key.
    ResultOf<std::optional<domain::User>, StorageFailure> userByLogin(const QString& login);
    // The first user (by key) whose column holds exactly `value`; none when no user does.
    ResultOf<std::optional<domain::UserId>, StorageFailure> userWith(UserColumn column, const QString& value);
    // The user of that key; a user deleted meanwhile (by another workstation) is a failure.
    ResultOf<domain::User, StorageFailure> loadUser(domain::UserId id);
    // Inserts the user when its id is not valid, else replaces the stored user of that id (a user
    // deleted meanwhile is a failure, and nothing is written); gives the user's id. A text longer
    // than its column, or holding a null character, is refused before anything is written.
    ResultOf<domain::UserId, StorageFailure> saveUser(const domain::User& user);
    Result<StorageFailure> replacePasswordHash(domain::UserId id, const QByteArray& hash);
    // Deleting a user that no longer exists does nothing and succeeds.
    Result<StorageFailure> deleteUser(domain::UserId id);

private:
    Database& m_db;
};

} // namespace quorvex
