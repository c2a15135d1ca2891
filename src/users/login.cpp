/*
 * Decides each login attempt in a fixed order: the maintenance login first, whatever the table
 * holds; then, if the table has users, the user found by that login; otherwise only the
 * first-access administrator. Each path asks the throttle whether the key must wait before it
 * checks the password. It counts a wrong password through the throttle and clears the count on
 * success. The session is filled in on success and reset through refused on most failures, while
 * database errors clear only the registration.
 */
#include "users/login.h"

#include "format/texts.h"
#include "users/passwordhash.h"

namespace quorvex {

namespace {

const QString kClosed = QStringLiteral("banco de dados fechado");

bool isFirstAccessLogin(const QString& login)
{
    // Only these three spellings match; any other mix of cases is not the first-access login.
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
    // A registration of -1 marks a built-in login; userMenuCaption relies on it to show Admin.
    session.userRegistration = -1;
    session.userName.clear();
    session.userCrm.clear();
    session.profileText = profile;
}

Result<UsersFailure> refused(SessionState& session, UsersFailure reason, const QString& detail = {})
{
    // Name, CRM and profile text are left as they were; only the login state, level and
    // registration are reset.
    session.loggedIn = false;
    session.profileLevel = ProfileLevel::None;
    session.userRegistration = -1;
    return {reason, detail};
}

} // namespace

Login::Login(Database* db, const Clock& clock, QByteArray maintenanceHash, QByteArray firstAccessHash)
    : m_throttle(db ? std::make_unique<LoginThrottle>(*db, clock) : nullptr),
      m_maintenanceHash(std::move(maintenanceHash)), m_firstAccessHash(std::move(firstAccessHash))
{
    // Throttle and users exist only together; attempt returns before any throttle use when m_users
    // is empty, so a null throttle is never reached.
    if (db)
        m_users.emplace(*db);
}

Login::~Login() = default;

ResultOf<bool, UsersFailure> Login::tableIsEmpty()
{
    if (!m_users)
        return {UsersFailure::UserTable, kClosed};
    const ResultOf<qint64, StorageFailure> rows = m_users->userCount();
    if (!rows)
        return {UsersFailure::UserTable, rows.detail()};
    return rows.value() == 0;
}

Result<UsersFailure> Login::attempt(SessionState& session, const QString& login, const QString& password)
{
    // A database error leaves loggedIn and the level as they were and clears only the
    // registration.
    const auto databaseError = [&](const QString& why) {
        session.userRegistration = -1;
        return Result<UsersFailure>(UsersFailure::LoginTable, why);
    };
    if (!m_users)
        return databaseError(kClosed);

    if (login == QLatin1String(kMaintenanceLogin)) {
        if (m_maintenanceHash.isEmpty())
            return refused(session, UsersFailure::MaintenanceLoginOff);
        if (auto wait = mustWait(session, login))
            return *wait;
        if (!PasswordHash::verify(m_maintenanceHash, password))
            return wrongPassword(session, login);
        m_throttle->succeeded(login);
        logInBuiltIn(session, ProfileLevel::Maintenance, QString::fromLatin1(kMaintenanceLogin));
        return {};
    }

    const ResultOf<qint64, StorageFailure> rows = m_users->userCount();
    if (!rows)
        return databaseError(rows.detail());
    // The count is read before the lookup, so the first-access spellings stop working as soon as
    // any user exists.
    if (rows.value() > 0) {
        const ResultOf<std::optional<domain::User>, StorageFailure> found = m_users->userByLogin(login);
        if (!found)
            return databaseError(found.detail());
        // An unknown login is refused before the throttle is asked, so it is neither slowed nor
        // counted.
        if (!found.value())
            return refused(session, UsersFailure::LoginNotFound);
        const domain::User& user = *found.value();
        if (auto wait = mustWait(session, login))
            return *wait;
        if (!PasswordHash::verify(user.passwordHash, password))
            return wrongPassword(session, login);
        m_throttle->succeeded(login);
        // Runs only after a verified password, since the new hash is made from it; a failed store
        // is ignored.
        rehashIfWeak(user.id, user.passwordHash, password);
        session.loggedIn = true;
        session.userName = user.name;
        session.userCrm = user.crm;
        session.userRegistration = std::int32_t(user.id.value);
        session.profileText = format::profileText(user.profile, user.otherProfile);
        // The level follows from the same profile text shown to the user.
        session.profileLevel = profileLevelFor(session.profileText);
        return {};
    }

    // No user yet: only the first-access administrator.
    if (!isFirstAccessLogin(login))
        return {UsersFailure::NoUsersYet};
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
    // A wait of 0 lets the attempt go on. A throttle error is returned as it is, with only the
    // registration cleared. Any positive wait refuses, with the seconds as the detail.
    if (wait && wait.value() == 0)
        return std::nullopt;
    if (!wait) {
        session.userRegistration = -1;
        return wait.status();
    }
    return refused(session, UsersFailure::TooManyAttempts, QString::number(wait.value()));
}

Result<UsersFailure> Login::wrongPassword(SessionState& session, const QString& key)
{
    const int wait = m_throttle->failed(key);
    // With no wait yet, for example after the first wrong password, the detail is empty.
    return refused(session, UsersFailure::WrongPassword, wait > 0 ? QString::number(wait) : QString());
}

void Login::rehashIfWeak(domain::UserId user, const QByteArray& stored, const QString& password)
{
    if (!PasswordHash::needsRehash(stored))
        return;
    const QByteArray renewed = PasswordHash::hash(password);
    // The login goes on with the old hash when the new one cannot be stored.
    if (!renewed.isEmpty())
        (void)m_users->replacePasswordHash(user, renewed);
}

QString userMenuCaption(const SessionState& session)
{
    if (!session.loggedIn)
        return QStringLiteral("Usuário : Login");
    // Maintenance is checked before the registration because it also carries -1, which would
    // otherwise show Admin.
    if (session.profileLevel == ProfileLevel::Maintenance)
        return QStringLiteral("Usuário: Master");
    if (session.userRegistration < 0)
        return QStringLiteral("Usuário: Admin");
    return QStringLiteral("Usuário: ") + session.userName;
}

} // namespace quorvex
