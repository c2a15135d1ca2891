#pragma once

#include "domain/id.h"
#include "storage/userrecords.h"
#include "users/loginthrottle.h"
#include "users/sessionstate.h"
#include "users/usersfailure.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace quorvex {

class Clock;
class Database;

// The login rules: a user of the table "Usuarios" by his login and password, the built-in
// maintenance login "Master" whatever the table holds, and, while the table is empty, the
// first-access administrator ("admin", "Admin" or "ADMIN"). Passwords are checked against salted
// hashes only: the user's "Senha", and the two settings that hold the built-in logins' hashes.
// The maintenance login has no password until the administrator sets its hash; without one it
// logs nobody in. Wrong passwords for one login slow its next tries down (LoginThrottle).
class Login
{
public:
    // The built-in logins' login names.
    static constexpr const char* kMaintenanceLogin = "Master";

    // `db` is null when the program has no database: every attempt is then a database error.
    // An empty `maintenanceHash` leaves the maintenance login off.
    Login(Database* db, const Clock& clock, QByteArray maintenanceHash, QByteArray firstAccessHash);
    ~Login();

    // Whether the table has no user yet (the window then shows the first-access hint).
    ResultOf<bool, UsersFailure> tableIsEmpty();

    // One attempt. Success logs `session` in with the level, registration, name, CRM and profile
    // text the login gives; a user's stored hash made with weaker costs than today's is replaced.
    // A failure changes `session` as a failed attempt does (not logged in, level None,
    // registration -1), except that an unknown login on an empty table leaves it as it was. A
    // login that must still wait after its wrong passwords is refused before its password is
    // checked (TooManyAttempts).
    Result<UsersFailure> attempt(SessionState& session, const QString& login, const QString& password);

private:
    // The refusal when `key` must still wait, or a database error; nothing when it may try.
    std::optional<Result<UsersFailure>> mustWait(SessionState& session, const QString& key);
    // A wrong password for `key`: counted, with the wait it brings.
    Result<UsersFailure> wrongPassword(SessionState& session, const QString& key);
    void rehashIfWeak(domain::UserId user, const QByteArray& stored, const QString& password);

    // The users of the database; none without one.
    std::optional<UserRecords> m_users;
    std::unique_ptr<LoginThrottle> m_throttle;
    QByteArray m_maintenanceHash;
    QByteArray m_firstAccessHash;
};

// The caption of the main window's user menu item for the session: "Usuário: " and who is logged
// in, or "Usuário : Login" after a logout.
QString userMenuCaption(const SessionState& session);

} // namespace quorvex
