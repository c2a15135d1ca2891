/*
 * Applies the rules of the user registration window. prepare() clears the password fields, fills
 * or empties the form for the mode, and for the very first user puts "Master" in the profile list
 * and locks it. confirm() either deletes after asking, or runs check(), checkDuplicates() for an
 * inclusion, and store(), which writes the user with a hashed password inside one transaction.
 * Saving a "Master" then logs the session in as that user. m_users exists only when a database was
 * given; store() and checkDuplicates() are reached only after confirm() has tested it.
 */
#include "users/userregistration.h"

#include "format/parsers.h"
#include "format/texts.h"
#include "platform/database.h"
#include "platform/messagesink.h"
#include "users/maskedtext.h"
#include "users/passwordhash.h"

#include <algorithm>

namespace quorvex {

namespace {

// The form and the user it shows, both ways, in this one place: the date of birth and the CPF keep
// the texts their masks show, a profile typed into the list keeps its text.
void showUser(const domain::User& user, UserForm& form)
{
    form.nome = user.name;
    form.nascimento = format::text(user.birthDate);
    form.cpf = format::text(user.cpf);
    form.crm = user.crm;
    form.telefone = user.phone;
    form.login = user.login;
    form.email = user.email;
    // A known profile shows its fixed text; for Profile::Other the text typed into the list is
    // shown back.
    form.perfil = format::profileText(user.profile, user.otherProfile);
}

void takeForm(const UserForm& form, domain::User& user)
{
    user.name = form.nome;
    user.profile = format::profile(form.perfil);
    // The typed profile text is kept only for Profile::Other and cleared otherwise, so switching
    // to a known profile drops the old text.
    user.otherProfile = user.profile == domain::Profile::Other ? form.perfil : QString();
    user.birthDate = format::date(form.nascimento);
    user.cpf = format::cpf(form.cpf);
    user.crm = form.crm;
    user.phone = form.telefone;
    user.login = form.login;
    user.email = form.email;
}

// Built from the same constants profileLevelFor() compares against, so a profile saved here is
// recognised at login.
QString master()
{
    return QString::fromUtf8(kProfileMaster);
}

QString medico()
{
    return QString::fromUtf8(kProfileMedico);
}

} // namespace

UserField focusFor(UsersFailure refusal)
{
    switch (refusal) {
    // A login already taken also puts the focus on the name field.
    case UsersFailure::UserNameMissing:
    case UsersFailure::UserNameTaken:
    case UsersFailure::UserLoginTaken:
        return UserField::Nome;
    case UsersFailure::UserCpfInvalid:
        return UserField::Cpf;
    case UsersFailure::UserCrmMissing:
    case UsersFailure::UserCrmTaken:
        return UserField::Crm;
    case UsersFailure::UserLoginTooShort:
        return UserField::Login;
    case UsersFailure::UserPasswordTooShort:
    case UsersFailure::UserPasswordsDiffer:
        return UserField::Senha;
    case UsersFailure::UserConfirmationTooShort:
        return UserField::Confirmacao;
    default:
        return UserField::None;
    }
}

UserRegistration::UserRegistration(Database* db, MessageSink& messages)
    : m_db(db), m_messages(messages), m_profiles{medico(), QStringLiteral("Operador")}
{
    // Without a database m_users stays empty, and every later use checks it first.
    if (db)
        m_users.emplace(*db);
}

bool UserRegistration::fillFrom(domain::UserId user, UserForm& form)
{
    const ResultOf<domain::User, StorageFailure> stored = m_users->loadUser(user);
    if (!stored)
        return false;
    showUser(stored.value(), form);
    return true;
}

UserFormSetup UserRegistration::prepare(const UserChoice& choice, UserForm& form)
{
    UserFormSetup setup;
    // A stored password is a hash: the fields never show one.
    form.senha.clear();
    form.confirmacao.clear();
    switch (choice.mode) {
    case UserMode::Inclusao: {
        setup.okCaption = QStringLiteral("Confirma Inclusão");
        const ResultOf<qint64, StorageFailure> rows =
            m_users ? m_users->userCount() : ResultOf<qint64, StorageFailure>(StorageFailure::NoConnection);
        // A failed count, including having no database, is handled like existing users and gives
        // "Médico".
        if (!rows || rows.value() != 0) {
            form.perfil = medico();
        } else {
            // The first user ever is the clinic's Master.
            std::sort(m_profiles.begin(), m_profiles.end());
            if (m_profiles.isEmpty() || m_profiles.front() != master()) {
                m_profiles.append(master());
                std::sort(m_profiles.begin(), m_profiles.end());
            }
            form.perfil = m_profiles.front();
            // The first user cannot pick another profile, so the first account is always the
            // Master.
            setup.profileEnabled = false;
        }
        form.nome.clear();
        // The date and CPF take the masks' empty texts, not empty strings.
        form.nascimento = QString::fromLatin1(kEmptyDate);
        form.cpf = QString::fromLatin1(kEmptyCpf);
        form.telefone.clear();
        form.crm.clear();
        form.email.clear();
        form.login.clear();
        break;
    }
    case UserMode::Alteracao:
        setup.okCaption = QStringLiteral("Confirma Alteração");
        // filled stays false when there is no database, no user was chosen or the read failed; the
        // form then keeps its previous texts apart from the cleared passwords.
        setup.filled = m_users && choice.user && fillFrom(*choice.user, form);
        break;
    case UserMode::Exclusao:
        setup.okCaption = QStringLiteral("Confirma Exclusão");
        // A deletion shows the user but locks every field.
        setup.fieldsEnabled = false;
        setup.profileEnabled = false;
        setup.filled = m_users && choice.user && fillFrom(*choice.user, form);
        break;
    }
    setup.profiles = m_profiles;
    return setup;
}

Result<UsersFailure> UserRegistration::check(UserForm& form) const
{
    // Only trailing blanks are removed, and the trimmed text is written back into the form.
    form.nome = format::withoutTrailingBlanks(form.nome);
    if (form.nome.isEmpty())
        return UsersFailure::UserNameMissing;
    // The CPF is always required for a user; unlike a patient's, its check cannot be switched off.
    if (!cpfCheckDigitMatches(form.cpf))
        return UsersFailure::UserCpfInvalid;
    form.crm = format::withoutTrailingBlanks(form.crm);
    // A CRM is needed only for the "Médico" profile.
    if (form.crm.isEmpty() && form.perfil == medico())
        return UsersFailure::UserCrmMissing;
    form.login = format::withoutTrailingBlanks(form.login);
    // Example: "ana " is trimmed to "ana" and refused; "anna" passes.
    if (form.login.size() < 4)
        return UsersFailure::UserLoginTooShort;
    // Passwords are not trimmed and need at least 4 characters, so "abc" is refused.
    if (form.senha.size() <= 3)
        return UsersFailure::UserPasswordTooShort;
    if (form.confirmacao.size() <= 3)
        return UsersFailure::UserConfirmationTooShort;
    // The passwords are compared only after both length checks, so a short confirmation reports
    // its length first.
    if (form.senha != form.confirmacao)
        return UsersFailure::UserPasswordsDiffer;
    return {};
}

Result<UsersFailure> UserRegistration::checkDuplicates(const UserForm& form)
{
    // The checks run in this order, CRM, name, login, and the first hit decides the refusal.
    const struct
    {
        UserColumn column;
        const QString& value;
        UsersFailure taken;
        bool applies;
    } checks[] = {
        // Two operators may share a CRM; two physicians may not.
        {UserColumn::Crm, form.crm, UsersFailure::UserCrmTaken, form.perfil == medico()},
        {UserColumn::Name, form.nome, UsersFailure::UserNameTaken, true},
        {UserColumn::Login, form.login, UsersFailure::UserLoginTaken, true},
    };
    for (const auto& c : checks) {
        const ResultOf<std::optional<domain::UserId>, StorageFailure> found =
            m_users->userWith(c.column, c.value);
        // The lookup runs even when the check does not apply, so a failing query always aborts
        // with UserTable and the storage detail.
        if (!found)
            return {UsersFailure::UserTable, found.detail()};
        // A CRM already held by another user is ignored unless the new user is a "Médico".
        if (found.value() && c.applies)
            return c.taken;
    }
    return {};
}

ResultOf<domain::UserId, UsersFailure> UserRegistration::store(std::optional<domain::UserId> user,
                                                               const UserForm& form)
{
    // The password is hashed before the transaction opens, so a hashing failure leaves the
    // database untouched.
    const QByteArray hash = PasswordHash::hash(form.senha);
    if (hash.isEmpty())
        return {UsersFailure::UserWrite, QStringLiteral("a senha não pôde ser cifrada")};
    // m_db is non-null here because m_users exists only when a database was given, and confirm()
    // checks m_users first.
    Database& db = *m_db;
    if (!db.begin())
        return {UsersFailure::UserWrite, db.lastError()};
    // A change keeps what the window does not show (the notes) as stored.
    domain::User stored;
    // The stored row is loaded inside the transaction, so the id and the fields the window does
    // not show are written back unchanged.
    if (user) {
        const ResultOf<domain::User, StorageFailure> loaded = m_users->loadUser(*user);
        if (!loaded) {
            db.rollback();
            return {UsersFailure::UserWrite, loaded.detail()};
        }
        stored = loaded.value();
    }
    takeForm(form, stored);
    // Every save replaces the hash, since check() always requires a password.
    stored.passwordHash = hash;
    const ResultOf<domain::UserId, StorageFailure> saved = m_users->saveUser(stored);
    // Nothing of the user is stored unless all of it is.
    if (!saved) {
        db.rollback();
        return {UsersFailure::UserWrite, saved.detail()};
    }
    if (!db.commit())
        return {UsersFailure::UserWrite, db.lastError()};
    return saved.value();
}

ResultOf<UserConfirmed, UsersFailure> UserRegistration::confirm(const UserChoice& choice, UserForm& form,
                                                                SessionState& session)
{
    // Without a database, or without a user to change or delete, the window closes with nothing done.
    const bool changesAUser = choice.mode != UserMode::Inclusao;
    // The store is usable when a database exists and, for a change or a deletion, a user was
    // chosen.
    const bool canStore = m_users && (!changesAUser || choice.user);
    if (choice.mode == UserMode::Exclusao) {
        // The question comes first, even when there is no database or no user was chosen.
        if (!m_messages.confirm(QStringLiteral("Excluir Usuário"), QStringLiteral("Deseja excluir usuário?")))
            return UsersFailure::UserDeletionDeclined;
        if (!canStore)
            return UserConfirmed{};
        if (Result<StorageFailure> deleted = m_users->deleteUser(*choice.user); !deleted)
            return {UsersFailure::UserDelete, deleted.detail()};
        return UserConfirmed{true, false, *choice.user};
    }
    // The checks run before the database test, so refusals are shown even without a database.
    if (Result<UsersFailure> refused = check(form); !refused)
        return refused;
    if (!canStore)
        return UserConfirmed{};
    // Only an inclusion is checked for duplicates, so a change can keep its own name, CRM and
    // login.
    if (choice.mode == UserMode::Inclusao) {
        if (Result<UsersFailure> taken = checkDuplicates(form); !taken)
            return taken;
    }
    const ResultOf<domain::UserId, UsersFailure> stored =
        store(changesAUser ? choice.user : std::nullopt, form);
    if (!stored)
        return stored.status();
    UserConfirmed confirmed{true, false, stored.value()};
    // This also covers the first user, whose profile prepare() forced to "Master". The session
    // takes the level, name, CRM, registration and profile text.
    if (form.perfil == master()) {
        session.profileLevel = ProfileLevel::Master;
        session.userName = form.nome;
        session.userCrm = form.crm;
        session.userRegistration = std::int32_t(stored.value().value);
        session.profileText = master();
        confirmed.loggedInAsMaster = true;
    }
    return confirmed;
}

} // namespace quorvex
