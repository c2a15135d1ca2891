#include "users/login.h"

#include "storage/datamodule.h"
#include "storage/datatable.h"
#include "users/passwordhash.h"

namespace quorvex {

namespace {

const QString kLogin = QStringLiteral("Login");
const QString kPassword = QStringLiteral("Senha");

bool isFirstAccessLogin(const QString& login)
{
    return login == QLatin1String("admin") || login == QLatin1String("Admin") ||
           login == QLatin1String("ADMIN");
}

// The first-access administrator's wrong passwords count as one login whichever of its spellings.
const QString kFirstAccessKey = QStringLiteral("admin");

// A login that is not a user of the table signs nothing: the name and CRM of an earlier user
// must not stay behind for it.
void logInBuiltIn(SessionState& session, ProfileLevel level, const QString& profile)
{
    session.loggedIn = true;
    session.profileLevel = level;
    session.userRegistration = -1;
    session.userName.clear();
    session.userCrm.clear();
    session.profileText = profile;
}

Result<UsersFailure> refused(SessionState& session, UsersFailure reason, const QString& detail = {})
{
    session.loggedIn = false;
    session.profileLevel = ProfileLevel::None;
    session.userRegistration = -1;
    return {reason, detail};
}

} // namespace

Login::Login(DataModule* data, const Clock& clock, QByteArray maintenanceHash, QByteArray firstAccessHash)
    : m_users(data ? &data->TUsuario() : nullptr),
      m_throttle(data ? std::make_unique<LoginThrottle>(data->database(), clock) : nullptr),
      m_maintenanceHash(std::move(maintenanceHash)), m_firstAccessHash(std::move(firstAccessHash))
{}

Login::~Login() = default;

ResultOf<bool, UsersFailure> Login::tableIsEmpty()
{
    if (!m_users)
        return {UsersFailure::UserTable, QStringLiteral("banco de dados fechado")};
    const qint64 rows = m_users->open() ? m_users->recordCount() : -1;
    const QString why = m_users->lastError();
    m_users->close();
    if (rows < 0)
        return {UsersFailure::UserTable, why};
    return rows == 0;
}

Result<UsersFailure> Login::attempt(SessionState& session, const QString& login, const QString& password)
{
    if (!m_users) {
        session.userRegistration = -1;
        return {UsersFailure::LoginTable, QStringLiteral("banco de dados fechado")};
    }
    DataTable& users = *m_users;
    const auto databaseError = [&] {
        const QString why = users.lastError();
        users.close();
        session.userRegistration = -1;
        return Result<UsersFailure>(UsersFailure::LoginTable, why);
    };
    if (!users.open())
        return databaseError();

    if (login == QLatin1String(kMaintenanceLogin)) {
        if (m_maintenanceHash.isEmpty()) {
            users.close();
            return refused(session, UsersFailure::MaintenanceLoginOff);
        }
        if (auto wait = mustWait(session, login))
            return *wait;
        if (!PasswordHash::verify(m_maintenanceHash, password))
            return wrongPassword(session, login);
        m_throttle->succeeded(login);
        logInBuiltIn(session, ProfileLevel::Maintenance, QString::fromLatin1(kMaintenanceLogin));
        return {};
    }

    const qint64 rows = users.recordCount();
    if (rows < 0)
        return databaseError();
    if (rows > 0) {
        const DataTable::Lookup found = users.locate(kLogin, login);
        if (found == DataTable::Lookup::Failed)
            return databaseError();
        if (found == DataTable::Lookup::NotFound) {
            users.close();
            return refused(session, UsersFailure::LoginNotFound);
        }
        if (auto wait = mustWait(session, login))
            return *wait;
        const QByteArray stored = users.text(kPassword).toUtf8();
        if (!PasswordHash::verify(stored, password))
            return wrongPassword(session, login);
        m_throttle->succeeded(login);
        rehashIfWeak(stored, password);
        session.loggedIn = true;
        session.userName = users.text(QStringLiteral("Nome"));
        session.userCrm = users.text(QStringLiteral("CRM"));
        session.userRegistration = std::int32_t(users.integer(QStringLiteral("Registro")));
        session.profileText = users.text(QStringLiteral("Perfil"));
        session.profileLevel = profileLevelFor(session.profileText);
        if (session.profileLevel <= ProfileLevel::Medico)
            users.close();
        return {};
    }

    // No user yet: only the first-access administrator.
    if (!isFirstAccessLogin(login)) {
        users.close();
        return {UsersFailure::NoUsersYet};
    }
    if (auto wait = mustWait(session, kFirstAccessKey))
        return *wait;
    if (!PasswordHash::verify(m_firstAccessHash, password))
        return wrongPassword(session, kFirstAccessKey);
    m_throttle->succeeded(kFirstAccessKey);
    logInBuiltIn(session, ProfileLevel::Admin, QString::fromLatin1(kProfileAdmin));
    return {};
}

std::optional<Result<UsersFailure>> Login::mustWait(SessionState& session, const QString& key)
{
    const ResultOf<int, UsersFailure> wait = m_throttle->secondsToWait(key);
    if (wait && wait.value() == 0)
        return std::nullopt;
    m_users->close();
    if (!wait) {
        session.userRegistration = -1;
        return wait.status();
    }
    return refused(session, UsersFailure::TooManyAttempts, QString::number(wait.value()));
}

Result<UsersFailure> Login::wrongPassword(SessionState& session, const QString& key)
{
    m_users->close();
    const int wait = m_throttle->failed(key);
    return refused(session, UsersFailure::WrongPassword, wait > 0 ? QString::number(wait) : QString());
}

void Login::rehashIfWeak(const QByteArray& stored, const QString& password)
{
    if (!PasswordHash::needsRehash(stored))
        return;
    const QByteArray renewed = PasswordHash::hash(password);
    // The login goes on with the old hash when the new one cannot be stored.
    if (renewed.isEmpty() || !m_users->edit())
        return;
    if (!m_users->setText(kPassword, QString::fromLatin1(renewed)) || !m_users->post())
        m_users->cancel();
}

QString userMenuCaption(const SessionState& session)
{
    if (!session.loggedIn)
        return QStringLiteral("Usuário : Login");
    if (session.profileLevel == ProfileLevel::Maintenance)
        return QStringLiteral("Usuário: Master");
    if (session.userRegistration < 0)
        return QStringLiteral("Usuário: Admin");
    return QStringLiteral("Usuário: ") + session.userName;
}

} // namespace quorvex
