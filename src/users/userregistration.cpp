#include "users/userregistration.h"

#include "platform/database.h"
#include "platform/messagesink.h"
#include "storage/datamodule.h"
#include "users/maskedtext.h"
#include "users/passwordhash.h"

#include <algorithm>

namespace quorvex {

namespace {

const QString kNome = QStringLiteral("Nome");
const QString kPerfil = QStringLiteral("Perfil");
const QString kNascimento = QStringLiteral("Nascimento");
const QString kCpf = QStringLiteral("CPF");
const QString kCrm = QStringLiteral("CRM");
const QString kTelefone = QStringLiteral("Telefone");
const QString kEmail = QStringLiteral("Email");
const QString kLogin = QStringLiteral("Login");
const QString kSenha = QStringLiteral("Senha");

QString withoutTrailingBlanks(QString s)
{
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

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

UserRegistration::UserRegistration(DataModule* data, MessageSink& messages)
    : m_data(data), m_users(data ? &data->TUsuario() : nullptr),
      m_messages(messages), m_profiles{medico(), QStringLiteral("Operador")}
{}

void UserRegistration::fillFromCurrentRow(UserForm& form)
{
    DataTable& users = *m_users;
    form.nome = users.text(kNome);
    form.nascimento = users.text(kNascimento);
    form.cpf = users.text(kCpf);
    form.crm = users.text(kCrm);
    form.telefone = users.text(kTelefone);
    form.login = users.text(kLogin);
    form.email = users.text(kEmail);
    form.perfil = users.text(kPerfil);
}

UserFormSetup UserRegistration::prepare(UserMode mode, UserForm& form)
{
    UserFormSetup setup;
    // A stored password is a hash: the fields never show one.
    form.senha.clear();
    form.confirmacao.clear();
    switch (mode) {
    case UserMode::Inclusao: {
        setup.okCaption = QStringLiteral("Confirma Inclusão");
        const qint64 rows = m_users && m_users->open() ? m_users->recordCount() : -1;
        if (rows != 0) {
            form.perfil = medico();
        } else {
            // The first user ever is the clinic's Master.
            std::sort(m_profiles.begin(), m_profiles.end());
            if (m_profiles.isEmpty() || m_profiles.front() != master()) {
                m_profiles.append(master());
                std::sort(m_profiles.begin(), m_profiles.end());
            }
            form.perfil = m_profiles.front();
            setup.profileEnabled = false;
        }
        form.nome.clear();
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
        if (m_users && m_users->isActive() && m_users->hasCurrent()) {
            fillFromCurrentRow(form);
            setup.filled = true;
        }
        break;
    case UserMode::Exclusao:
        setup.okCaption = QStringLiteral("Confirma Exclusão");
        setup.fieldsEnabled = false;
        setup.profileEnabled = false;
        if (m_users && m_users->isActive() && m_users->hasCurrent()) {
            fillFromCurrentRow(form);
            setup.filled = true;
        }
        break;
    }
    setup.profiles = m_profiles;
    return setup;
}

Result<UsersFailure> UserRegistration::check(UserForm& form) const
{
    form.nome = withoutTrailingBlanks(form.nome);
    if (form.nome.isEmpty())
        return UsersFailure::UserNameMissing;
    if (!cpfCheckDigitMatches(form.cpf))
        return UsersFailure::UserCpfInvalid;
    form.crm = withoutTrailingBlanks(form.crm);
    if (form.crm.isEmpty() && form.perfil == medico())
        return UsersFailure::UserCrmMissing;
    form.login = withoutTrailingBlanks(form.login);
    if (form.login.size() < 4)
        return UsersFailure::UserLoginTooShort;
    if (form.senha.size() <= 3)
        return UsersFailure::UserPasswordTooShort;
    if (form.confirmacao.size() <= 3)
        return UsersFailure::UserConfirmationTooShort;
    if (form.senha != form.confirmacao)
        return UsersFailure::UserPasswordsDiffer;
    return {};
}

Result<UsersFailure> UserRegistration::checkDuplicates(const UserForm& form)
{
    DataTable& users = *m_users;
    const struct
    {
        const QString& field;
        const QString& value;
        UsersFailure taken;
        bool applies;
    } checks[] = {
        // Two operators may share a CRM; two physicians may not.
        {kCrm, form.crm, UsersFailure::UserCrmTaken, form.perfil == medico()},
        {kNome, form.nome, UsersFailure::UserNameTaken, true},
        {kLogin, form.login, UsersFailure::UserLoginTaken, true},
    };
    for (const auto& c : checks) {
        const DataTable::Lookup found = users.locate(c.field, c.value);
        if (found == DataTable::Lookup::Failed)
            return {UsersFailure::UserTable, users.lastError()};
        if (found == DataTable::Lookup::Found && c.applies)
            return c.taken;
    }
    return {};
}

ResultOf<qint64, UsersFailure> UserRegistration::store(UserMode mode, const UserForm& form)
{
    DataTable& users = *m_users;
    Database& db = m_data->database();
    const QByteArray hash = PasswordHash::hash(form.senha);
    if (hash.isEmpty())
        return {UsersFailure::UserWrite, QStringLiteral("a senha não pôde ser cifrada")};
    bool ok = db.begin();
    const bool began = ok;
    ok = ok && (mode == UserMode::Inclusao ? users.insert() : users.edit());
    const std::pair<const QString&, QString> values[] = {
        {kNome, form.nome},   {kNascimento, form.nascimento},      {kCpf, form.cpf},
        {kCrm, form.crm},     {kTelefone, form.telefone},          {kLogin, form.login},
        {kEmail, form.email}, {kSenha, QString::fromLatin1(hash)}, {kPerfil, form.perfil},
    };
    for (const auto& [field, value] : values)
        ok = ok && users.setText(field, value);
    ok = ok && users.post();
    if (ok && db.commit())
        return users.currentKey();
    // The row stays as it was: nothing of it was stored.
    const QString why = !ok && !users.lastError().isEmpty() ? users.lastError() : db.lastError();
    if (began && !ok)
        db.rollback();
    users.cancel();
    if (ok)
        users.moveToKey(users.currentKey());
    return {UsersFailure::UserWrite, why};
}

ResultOf<UserConfirmed, UsersFailure> UserRegistration::confirm(UserMode mode, UserForm& form,
                                                                SessionState& session)
{
    const bool tableOpen = m_users && m_users->isActive();
    if (mode == UserMode::Exclusao) {
        if (!m_messages.confirm(QStringLiteral("Excluir Usuário"), QStringLiteral("Deseja excluir usuário?")))
            return UsersFailure::UserDeletionDeclined;
        if (!tableOpen)
            return UserConfirmed{};
        DataTable& users = *m_users;
        if (!users.remove())
            return {UsersFailure::UserDelete, users.lastError()};
        return UserConfirmed{true, false};
    }
    if (Result<UsersFailure> refused = check(form); !refused)
        return refused;
    if (!tableOpen)
        return UserConfirmed{};
    DataTable& users = *m_users;
    if (mode == UserMode::Inclusao) {
        if (Result<UsersFailure> taken = checkDuplicates(form); !taken)
            return taken;
    }
    const ResultOf<qint64, UsersFailure> stored = store(mode, form);
    if (!stored)
        return stored.status();
    // The table is read again, and the stored user made current.
    users.close();
    if (users.open())
        (void)users.moveToKey(stored.value());
    UserConfirmed confirmed{true, false};
    if (form.perfil == master()) {
        session.profileLevel = ProfileLevel::Master;
        session.userName = form.nome;
        session.userCrm = form.crm;
        session.userRegistration = std::int32_t(stored.value());
        session.profileText = master();
        confirmed.loggedInAsMaster = true;
    }
    return confirmed;
}

} // namespace quorvex
