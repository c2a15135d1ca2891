#pragma once

#include "domain/id.h"
#include "storage/userrecords.h"
#include "users/sessionstate.h"
#include "users/usersfailure.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvex {

class Database;
class MessageSink;

// The mode the registry opens the user registration window in.
enum class UserMode
{
    Inclusao,
    Alteracao,
    Exclusao
};

// What the registry chose: the mode, and for a change or a deletion the user to change or delete
// (none for an inclusion, or when no user was chosen).
struct UserChoice
{
    UserChoice(UserMode m, std::optional<domain::UserId> u = std::nullopt) : mode(m), user(u) {}

    UserMode mode;
    std::optional<domain::UserId> user;
};

// The texts of the user registration window's fields, as typed and shown.
struct UserForm
{
    QString nome;
    QString perfil;     // the profile chosen from the list
    QString nascimento; // date of birth, as the mask shows it
    QString cpf;        // as the mask shows it
    QString crm;
    QString telefone;
    QString email;
    QString login;
    QString senha;
    QString confirmacao; // the password typed again
};

// The field a refusal puts the focus on.
enum class UserField
{
    None,
    Nome,
    Cpf,
    Crm,
    Login,
    Senha,
    Confirmacao
};
UserField focusFor(UsersFailure refusal);

// How the window is prepared for a mode.
struct UserFormSetup
{
    QString okCaption;
    QStringList profiles;
    bool profileEnabled = true;
    bool fieldsEnabled = true;
    // The fields were filled from the chosen user (alteration, exclusion) or emptied.
    bool filled = false;
};

// What a confirmation did.
struct UserConfirmed
{
    // The user was stored (or deleted); false when there was no database, or no user chosen to
    // change or delete, and nothing was done.
    bool done = false;
    // The stored user's profile is "Master": the program is now logged in as this user.
    bool loggedInAsMaster = false;
    // The user stored or deleted.
    domain::UserId user;
};

// The user registration rules: the profile list (the first user ever is forced to "Master"), the
// checks of a new or changed user in their order, the duplicates of a new one, the stored row
// (the password as a salted hash), deletion, and the login effect of saving a "Master".
class UserRegistration
{
public:
    // `db` is null when the program has no database: nothing is then stored or deleted.
    UserRegistration(Database* db, MessageSink& messages);

    // The window's texts and setup each time it becomes active, for the mode; a change or a
    // deletion fills them from the chosen user. The password fields are never filled: a stored
    // password is only a hash.
    UserFormSetup prepare(const UserChoice& choice, UserForm& form);

    // The window's "OK". A refusal leaves the window open with the focus on focusFor(reason);
    // trimmed texts are written back into `form`. Saving a "Master" logs `session` in as him.
    ResultOf<UserConfirmed, UsersFailure> confirm(const UserChoice& choice, UserForm& form,
                                                  SessionState& session);

    // The profile list as it stands ("Master" stays once it was added for the first user).
    const QStringList& profiles() const { return m_profiles; }

private:
    Result<UsersFailure> check(UserForm& form) const;
    Result<UsersFailure> checkDuplicates(const UserForm& form);
    // Inserts a new user (`user` none) or changes the stored one, from the form.
    ResultOf<domain::UserId, UsersFailure> store(std::optional<domain::UserId> user, const UserForm& form);
    // Fills the form from the stored user; false when he cannot be read.
    bool fillFrom(domain::UserId user, UserForm& form);

    Database* m_db;
    // The users of m_db; none without a database.
    std::optional<UserRecords> m_users;
    MessageSink& m_messages;
    QStringList m_profiles;
};

} // namespace quorvex
