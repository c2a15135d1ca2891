#pragma once

#include "users/sessionstate.h"
#include "users/usersfailure.h"

#include <QString>
#include <QStringList>

namespace quorvex {

class DataModule;
class DataTable;
class MessageSink;

// The mode the registry opens the user registration window in.
enum class UserMode
{
    Inclusao,
    Alteracao,
    Exclusao
};

// The texts of the user registration window's fields.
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
    // The fields were filled from the current user row (alteration, exclusion) or emptied.
    bool filled = false;
};

// What a confirmation did.
struct UserConfirmed
{
    // The row was stored (or deleted); false when the user table was closed and nothing was done.
    bool done = false;
    // The stored user's profile is "Master": the program is now logged in as this user.
    bool loggedInAsMaster = false;
};

// The user registration rules: the profile list (the first user ever is forced to "Master"), the
// checks of a new or changed user in their order, the duplicates of a new one, the stored row
// (the password as a salted hash), deletion, and the login effect of saving a "Master".
class UserRegistration
{
public:
    // `data` is null when the program has no database: the user table then counts as closed.
    UserRegistration(DataModule* data, MessageSink& messages);

    // The window's texts and setup each time it becomes active, for the mode. The password fields
    // are never filled: a stored password is only a hash.
    UserFormSetup prepare(UserMode mode, UserForm& form);

    // The window's "OK". A refusal leaves the window open with the focus on focusFor(reason);
    // trimmed texts are written back into `form`. Saving a "Master" logs `session` in as him.
    ResultOf<UserConfirmed, UsersFailure> confirm(UserMode mode, UserForm& form, SessionState& session);

    // The profile list as it stands ("Master" stays once it was added for the first user).
    const QStringList& profiles() const { return m_profiles; }

private:
    Result<UsersFailure> check(UserForm& form) const;
    Result<UsersFailure> checkDuplicates(const UserForm& form);
    ResultOf<qint64, UsersFailure> store(UserMode mode, const UserForm& form);
    void fillFromCurrentRow(UserForm& form);

    DataModule* m_data;
    // The user table of m_data; null without a database.
    DataTable* m_users;
    MessageSink& m_messages;
    QStringList m_profiles;
};

} // namespace quorvex
