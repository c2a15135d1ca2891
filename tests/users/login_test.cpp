/*
 * Tests Login::attempt on each database engine: which names and passwords open a session, what
 * level and identity the session then carries, and which UsersFailure and message a refusal gives.
 * LoginTest builds a Login on the fixture's database with a FakeClock, the hash of a maintenance
 * password and the default first-access password. Each attempt writes into the fixture's
 * m_session, so tests reset it wherever a check needs a fresh one. LoginThrottleTest adds two
 * users and drives the per-login count of wrong passwords kept in the TentativasLogin table,
 * advancing the clock to step through the waits.
 */
#include "app/settings/appsettings.h"
#include "fakes/fakeclock.h"
#include "users/login.h"
#include "usersfixture.h"

#include <sodium.h>

namespace quorvex {
namespace {

// The maintenance password the administrator of this installation set.
QString maintenancePassword()
{
    // Login receives only hashOf this value.
    return QStringLiteral("manutencao-1");
}

// The maintenance login's password that earlier versions built in, and the built-in first-access
// password, put together here so that no file holds them whole.
QString formerMaintenancePassword()
{
    return QStringLiteral("m#q") + QString::number(9146);
}

QString firstAccessPassword()
{
    // Must equal what defaultFirstAccessPassword gives Login, since the admin logins that use it
    // are expected to succeed.
    return QStringLiteral("0") + QString::number(493);
}

class LoginTest : public UsersFixture
{
protected:
    void SetUp() override
    {
        UsersFixture::SetUp();
        // After a skip or a fatal failure gtest does not run the test body, so leaving m_login
        // null here is never used.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_login = std::make_unique<Login>(&m_module->database(), m_clock, hashOf(maintenancePassword()),
                                          defaultFirstAccessPassword());
    }
    // Every call writes into m_session, which persists between calls within one test.
    Result<UsersFailure> attempt(const QString& login, const QString& password)
    {
        return m_login->attempt(m_session, login, password);
    }

    // Advancing this clock is what moves time for m_login in the throttle tests.
    FakeClock m_clock;
    std::unique_ptr<Login> m_login;
};

TEST_P(LoginTest, OnAnEmptyTableOnlyTheFirstAccessAdministratorGetsIn)
{
    ASSERT_TRUE(m_login->tableIsEmpty().value());
    // The session is reset before each spelling, so none inherits the previous login.
    for (const char* name : {"admin", "Admin", "ADMIN"}) {
        m_session = SessionState();
        const Result<UsersFailure> r = attempt(QString::fromLatin1(name), firstAccessPassword());
        ASSERT_TRUE(r) << name << ": " << usersMessage(r).toStdString();
        EXPECT_TRUE(m_session.loggedIn);
        EXPECT_EQ(m_session.profileLevel, ProfileLevel::Admin);
        // -1: the built-in administrator has no row in the table.
        EXPECT_EQ(m_session.userRegistration, -1);
        EXPECT_EQ(userMenuCaption(m_session), QStringLiteral("Usuário: Admin"));
    }

    // Any other mix of capitals is not the administrator; the session stays as it was.
    m_session = SessionState();
    const Result<UsersFailure> mixed = attempt(QStringLiteral("aDmin"), firstAccessPassword());
    ASSERT_FALSE(mixed);
    // On an empty table an unknown name gets NoUsersYet, with a message that points to ADMIN,
    // rather than LoginNotFound.
    EXPECT_EQ(mixed.reason(), UsersFailure::NoUsersYet);
    EXPECT_EQ(usersMessage(mixed),
              QStringLiteral("Nenhum usuário cadastrado , entrar como ADMIN e cadastrar usuário MASTER"));
    EXPECT_FALSE(m_session.loggedIn);
    // The refusal left the fresh SessionState as it was, and its default level is Medico.
    EXPECT_EQ(m_session.profileLevel, ProfileLevel::Medico);

    const Result<UsersFailure> wrong =
        attempt(QStringLiteral("admin"), firstAccessPassword() + QLatin1Char('0'));
    ASSERT_FALSE(wrong);
    EXPECT_EQ(usersMessage(wrong), QStringLiteral("Senha incorreta"));
    // Unlike an unknown name, a wrong password clears the level to None.
    EXPECT_EQ(m_session.profileLevel, ProfileLevel::None);
    EXPECT_FALSE(m_session.loggedIn);
}

TEST_P(LoginTest, TheMaintenanceLoginWorksWhateverTheTableHolds)
{
    // Run once on an empty table and once after a table user takes the login Master; the built-in
    // maintenance login wins both times.
    for (const bool withUsers : {false, true}) {
        if (withUsers) {
            // A user of the table named "Master" can never log in by that name.
            addUser(QStringLiteral("Impostor"), QStringLiteral("Master"), QStringLiteral("Master"),
                    QStringLiteral("impostor1"));
        }
        m_session = SessionState();
        ASSERT_TRUE(attempt(QStringLiteral("Master"), maintenancePassword())) << withUsers;
        EXPECT_EQ(m_session.profileLevel, ProfileLevel::Maintenance);
        EXPECT_TRUE(m_session.loggedIn);
        EXPECT_EQ(userMenuCaption(m_session), QStringLiteral("Usuário: Master"));

        // The table user's own password fails as WrongPassword, so the name was matched to the
        // maintenance login, not to that row.
        const Result<UsersFailure> wrong = attempt(QStringLiteral("Master"), QStringLiteral("impostor1"));
        ASSERT_FALSE(wrong) << withUsers;
        EXPECT_EQ(wrong.reason(), UsersFailure::WrongPassword);
        EXPECT_EQ(m_session.profileLevel, ProfileLevel::None);
        EXPECT_FALSE(m_session.loggedIn);
    }
}

TEST_P(LoginTest, AUserLogsInWithHisOwnPasswordAtTheLevelOfHisProfile)
{
    const qint64 ana =
        addUser(QStringLiteral("Dra. Ana"), QStringLiteral("Médico"), QStringLiteral("ana.lima"),
                QStringLiteral("segredo1"), QStringLiteral("CRM-123"));
    const qint64 bia = addUser(QStringLiteral("Bia"), QStringLiteral("medico"), QStringLiteral("bia.reis"),
                               QStringLiteral("segredo2"));
    ASSERT_FALSE(m_login->tableIsEmpty().value());

    // The profile text Médico, with its accent, maps to Medico.
    ASSERT_TRUE(attempt(QStringLiteral("ana.lima"), QStringLiteral("segredo1")));
    EXPECT_TRUE(m_session.loggedIn);
    EXPECT_EQ(m_session.profileLevel, ProfileLevel::Medico);
    EXPECT_EQ(m_session.userRegistration, ana);
    EXPECT_EQ(m_session.userName, QStringLiteral("Dra. Ana"));
    EXPECT_EQ(m_session.userCrm, QStringLiteral("CRM-123"));
    EXPECT_EQ(m_session.profileText, QStringLiteral("Médico"));
    EXPECT_EQ(userMenuCaption(m_session), QStringLiteral("Usuário: Dra. Ana"));

    // A profile written without its accent is any other profile.
    ASSERT_TRUE(attempt(QStringLiteral("bia.reis"), QStringLiteral("segredo2")));
    EXPECT_EQ(m_session.profileLevel, ProfileLevel::OtherProfile);
    EXPECT_EQ(m_session.userRegistration, bia);

    // The first case runs right after bia.reis logged in, so every refusal must also clear that
    // session. The cases show that case and a trailing space count, that a prefix does not match,
    // and that an empty password is simply wrong.
    const struct
    {
        const char* login;
        QString password;
        UsersFailure reason;
        const char* message;
    } refused[] = {
        {"ana.lima", QStringLiteral("segredo2"), UsersFailure::WrongPassword, "Senha incorreta"},
        {"ana.lima", QString(), UsersFailure::WrongPassword, "Senha incorreta"},
        {"Ana.Lima", QStringLiteral("segredo1"), UsersFailure::LoginNotFound, "Login não localizado"},
        {"ana.lima ", QStringLiteral("segredo1"), UsersFailure::LoginNotFound, "Login não localizado"},
        {"ana", QStringLiteral("segredo1"), UsersFailure::LoginNotFound, "Login não localizado"},
        // With users, the first-access administrator is a login like any other.
        {"admin", firstAccessPassword(), UsersFailure::LoginNotFound, "Login não localizado"},
    };
    for (const auto& c : refused) {
        const Result<UsersFailure> r = attempt(QString::fromUtf8(c.login), c.password);
        ASSERT_FALSE(r) << c.login;
        EXPECT_EQ(r.reason(), c.reason) << c.login;
        EXPECT_EQ(usersMessage(r), QString::fromUtf8(c.message)) << c.login;
        EXPECT_FALSE(m_session.loggedIn);
        EXPECT_EQ(m_session.profileLevel, ProfileLevel::None);
        EXPECT_EQ(m_session.userRegistration, -1);
    }
}

TEST_P(LoginTest, ABuiltInLoginAfterAUserSignsWithNothingOfHis)
{
    addUser(QStringLiteral("Dra. Ana"), QStringLiteral("Médico"), QStringLiteral("ana.lima"),
            QStringLiteral("segredo1"), QStringLiteral("CRM-123"));
    ASSERT_TRUE(attempt(QStringLiteral("ana.lima"), QStringLiteral("segredo1")));
    // m_session is not reset between the two logins, so the user's name, CRM and registration must
    // be cleared, not carried over.
    ASSERT_TRUE(attempt(QStringLiteral("Master"), maintenancePassword()));
    EXPECT_TRUE(m_session.userName.isEmpty());
    EXPECT_TRUE(m_session.userCrm.isEmpty());
    EXPECT_EQ(m_session.userRegistration, -1);
}

TEST_P(LoginTest, AStoredHashWeakerThanTodaysIsReplacedAtTheNextLogin)
{
    // libsodium returns 1 when it is already initialised, hence >= 0.
    ASSERT_GE(sodium_init(), 0);
    char weak[crypto_pwhash_STRBYTES];
    // Uses libsodium's minimum cost limits, a hash the test expects Login to treat as below its
    // current settings.
    ASSERT_EQ(crypto_pwhash_str(weak, "antiga12", 8, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN),
              0);
    const qint64 id = addUserWithHash(QStringLiteral("Caio"), QStringLiteral("Técnico"),
                                      QStringLiteral("caio"), QByteArray(weak));

    ASSERT_TRUE(attempt(QStringLiteral("caio"), QStringLiteral("antiga12")));
    EXPECT_EQ(m_session.profileLevel, ProfileLevel::Tecnico);
    // The Senha column holds the stored hash string.
    const QByteArray renewed = userColumn(id, "Senha").toString().toLatin1();
    EXPECT_NE(renewed, QByteArray(weak));
    EXPECT_FALSE(PasswordHash::needsRehash(renewed));
    // The new hash must still verify the same password.
    EXPECT_TRUE(PasswordHash::verify(renewed, QStringLiteral("antiga12")));

    // A failed attempt replaces nothing.
    const QByteArray before = userColumn(id, "Senha").toString().toLatin1();
    ASSERT_FALSE(attempt(QStringLiteral("caio"), QStringLiteral("errada12")));
    EXPECT_EQ(userColumn(id, "Senha").toString().toLatin1(), before);
}

TEST_P(LoginTest, ADatabaseErrorIsToldAndLogsNobodyIn)
{
    addUser(QStringLiteral("Dra. Ana"), QStringLiteral("Médico"), QStringLiteral("ana.lima"),
            QStringLiteral("segredo1"));
    // m_failing fails the statements matching failOn, so the user lookup errors.
    m_failing->failOn = QStringLiteral("SELECT");
    const Result<UsersFailure> r = attempt(QStringLiteral("ana.lima"), QStringLiteral("segredo1"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.reason(), UsersFailure::LoginTable);
    EXPECT_TRUE(usersMessage(r).startsWith(QStringLiteral("Erro Banco de dados : Tabela Login Usuario")));
    EXPECT_FALSE(m_session.loggedIn);
    EXPECT_EQ(m_session.userRegistration, -1);
    // The TUsuario query must be left inactive after the error.
    EXPECT_FALSE(m_module->TUsuario().isActive());

    // Without a database nobody logs in, the maintenance login included.
    Login none(nullptr, m_clock, hashOf(maintenancePassword()), defaultFirstAccessPassword());
    EXPECT_EQ(none.attempt(m_session, QStringLiteral("Master"), maintenancePassword()).reason(),
              UsersFailure::LoginTable);
    EXPECT_EQ(none.tableIsEmpty().reason(), UsersFailure::UserTable);
}

TEST_P(LoginTest, TheMaintenanceLoginIsOffUntilTheAdministratorSetsItsPassword)
{
    // An empty hash switches the maintenance login off. Every password, the empty one included,
    // then gets MaintenanceLoginOff, with or without users.
    Login unset(&m_module->database(), m_clock, QByteArray(), defaultFirstAccessPassword());
    for (const bool withUsers : {false, true}) {
        if (withUsers)
            addUser(QStringLiteral("Dra. Ana"), QStringLiteral("Médico"), QStringLiteral("ana.lima"),
                    QStringLiteral("segredo1"));
        for (const QString& password :
             {formerMaintenancePassword(), maintenancePassword(), QString(), QStringLiteral("qualquer")}) {
            m_session = SessionState();
            const Result<UsersFailure> r = unset.attempt(m_session, QStringLiteral("Master"), password);
            ASSERT_FALSE(r) << withUsers;
            EXPECT_EQ(r.reason(), UsersFailure::MaintenanceLoginOff);
            EXPECT_EQ(
                usersMessage(r),
                QStringLiteral("Login de manutenção desativado: o administrador não definiu sua senha."));
            EXPECT_FALSE(m_session.loggedIn);
            EXPECT_EQ(m_session.profileLevel, ProfileLevel::None);
        }
    }
    // The former built-in password opens nothing where the administrator set another.
    EXPECT_EQ(attempt(QStringLiteral("Master"), formerMaintenancePassword()).reason(),
              UsersFailure::WrongPassword);
}

// Wrong passwords for one login, as an attacker or a forgetful user types them.
class LoginThrottleTest : public LoginTest
{
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Two users, so one can be slowed down while the other is checked to be unaffected.
        addUser(QStringLiteral("Dra. Ana"), QStringLiteral("Médico"), QStringLiteral("ana.lima"),
                QStringLiteral("segredo1"));
        addUser(QStringLiteral("Bia"), QStringLiteral("Técnico"), QStringLiteral("bia.reis"),
                QStringLiteral("segredo2"));
    }
    // `count` wrong passwords for `login`; the wait the last one announced ("" for none).
    QString failTimes(Login& login, const QString& name, int count)
    {
        // Keeps only the last attempt's detail: the wait in seconds as text, empty while no wait
        // is set.
        QString announced;
        for (int i = 0; i < count; ++i) {
            const Result<UsersFailure> r = login.attempt(m_session, name, QStringLiteral("errada"));
            // EXPECT rather than ASSERT, so each bad attempt is reported and the loop goes on.
            EXPECT_EQ(r.reason(), UsersFailure::WrongPassword) << name.toStdString() << " " << i;
            announced = r.detail();
        }
        return announced;
    }
};

TEST_P(LoginThrottleTest, AfterFiveWrongPasswordsTheNextTryWaitsAndTheRightOneStillWorksAfterTheWait)
{
    EXPECT_EQ(failTimes(*m_login, QStringLiteral("ana.lima"), 4), QString());
    const Result<UsersFailure> fifth = attempt(QStringLiteral("ana.lima"), QStringLiteral("errada"));
    EXPECT_EQ(fifth.detail(), QStringLiteral("2"));
    EXPECT_EQ(usersMessage(fifth),
              QStringLiteral("Senha incorreta\nMuitas tentativas: aguarde 2 s antes de tentar de novo."));

    // Even the right password waits; the wait is not lengthened by trying during it.
    for (const qint64 step : {0, 1000}) {
        // The first step checks at once and the second one second later. The shown wait drops from
        // 2 to 1, so the refused right password did not restart it.
        m_clock.advance(step);
        const Result<UsersFailure> early = attempt(QStringLiteral("ana.lima"), QStringLiteral("segredo1"));
        ASSERT_FALSE(early);
        EXPECT_EQ(early.reason(), UsersFailure::TooManyAttempts);
        EXPECT_EQ(usersMessage(early),
                  QStringLiteral("Muitas tentativas com senha incorreta para este login: "
                                 "aguarde %1 s e tente de novo.")
                      .arg(step == 0 ? 2 : 1));
        EXPECT_FALSE(m_session.loggedIn);
        EXPECT_EQ(m_session.profileLevel, ProfileLevel::None);
    }
    // Other logins are not slowed down.
    ASSERT_TRUE(attempt(QStringLiteral("bia.reis"), QStringLiteral("segredo2")));

    // This ends the rest of the 2 s wait.
    m_clock.advance(1000);
    ASSERT_TRUE(attempt(QStringLiteral("ana.lima"), QStringLiteral("segredo1")));
    EXPECT_EQ(m_session.profileLevel, ProfileLevel::Medico);
    // The right password forgot the count: five more wrong ones before a wait.
    EXPECT_EQ(failTimes(*m_login, QStringLiteral("ana.lima"), 4), QString());
    // One row remains, holding ana.lima's four new failures.
    EXPECT_EQ(count("TentativasLogin"), 1);
}

TEST_P(LoginThrottleTest, EachFurtherWrongPasswordDoublesTheWaitUpToFiveMinutes)
{
    failTimes(*m_login, QStringLiteral("ana.lima"), 4);
    // The fifth failure gives 2 s, and each further one doubles it up to 256. After that the wait
    // stays at 300, since 512 would pass five minutes.
    for (const int expected : {2, 4, 8, 16, 32, 64, 128, 256, 300, 300}) {
        const Result<UsersFailure> r = attempt(QStringLiteral("ana.lima"), QStringLiteral("errada"));
        ASSERT_EQ(r.reason(), UsersFailure::WrongPassword);
        ASSERT_EQ(r.detail(), QString::number(expected));
        // One millisecond before the wait ends the right password is still refused. The next
        // millisecond ends it, and the loop's next wrong password sets the longer wait.
        m_clock.advance(qint64(expected) * 1000 - 1);
        ASSERT_EQ(attempt(QStringLiteral("ana.lima"), QStringLiteral("segredo1")).reason(),
                  UsersFailure::TooManyAttempts)
            << expected;
        m_clock.advance(1);
    }
    ASSERT_TRUE(attempt(QStringLiteral("ana.lima"), QStringLiteral("segredo1")));
}

TEST_P(LoginThrottleTest, FifteenMinutesWithoutAWrongPasswordForgetTheCount)
{
    failTimes(*m_login, QStringLiteral("ana.lima"), 4);
    // Waiting exactly kForgetAfterMs does not reset the count.
    m_clock.advance(LoginThrottle::kForgetAfterMs);
    // Within 15 minutes of the fourth: the fifth brings a wait.
    EXPECT_EQ(failTimes(*m_login, QStringLiteral("ana.lima"), 1), QStringLiteral("2"));
    // One millisecond past that window the count starts over, so four more failures announce no
    // wait.
    m_clock.advance(LoginThrottle::kForgetAfterMs + 1);
    EXPECT_EQ(failTimes(*m_login, QStringLiteral("ana.lima"), 4), QString());
}

TEST_P(LoginThrottleTest, TheBuiltInLoginsAreSlowedDownTooAndUnknownLoginsLeaveNothing)
{
    // Master is counted like a table user: five failures give a 2 s wait that also blocks the
    // right maintenance password.
    EXPECT_EQ(failTimes(*m_login, QStringLiteral("Master"), 5), QStringLiteral("2"));
    EXPECT_EQ(attempt(QStringLiteral("Master"), maintenancePassword()).reason(),
              UsersFailure::TooManyAttempts);
    m_clock.advance(2000);
    ASSERT_TRUE(attempt(QStringLiteral("Master"), maintenancePassword()));

    // Unknown names write no row, and the successful Master login cleared its own count, so the
    // table ends empty.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(attempt(QStringLiteral("ninguem"), QStringLiteral("errada")).reason(),
                  UsersFailure::LoginNotFound);
    EXPECT_EQ(count("TentativasLogin"), 0);
}

TEST_P(LoginThrottleTest, TheFirstAccessAdministratorsSpellingsShareOneCount)
{
    // With the users table empty, admin is the first-access login again.
    ASSERT_TRUE(m_module->database().exec(QStringLiteral("DELETE FROM \"Usuarios\"")).ok);
    for (const char* name : {"admin", "Admin", "ADMIN", "admin"})
        failTimes(*m_login, QString::fromLatin1(name), 1);
    // Four failures under three spellings plus this one make five on one count, hence the 2 s
    // wait.
    EXPECT_EQ(failTimes(*m_login, QStringLiteral("Admin"), 1), QStringLiteral("2"));
    EXPECT_EQ(attempt(QStringLiteral("ADMIN"), firstAccessPassword()).reason(),
              UsersFailure::TooManyAttempts);
    m_clock.advance(2000);
    ASSERT_TRUE(attempt(QStringLiteral("ADMIN"), firstAccessPassword()));
    EXPECT_EQ(m_session.profileLevel, ProfileLevel::Admin);
}

// Two workstations on one database, and a program started again: the count is the database's.
TEST_P(LoginThrottleTest, TheCountHoldsForEveryWorkstationAndAcrossARestart)
{
    // A second DataModule on the same database with its own clock. Its Login has the maintenance
    // login off, which has no bearing on ana.lima.
    std::unique_ptr<DataModule> otherModule = openModule();
    ASSERT_TRUE(otherModule);
    FakeClock otherClock;
    Login other(&otherModule->database(), otherClock, QByteArray(), defaultFirstAccessPassword());
    failTimes(*m_login, QStringLiteral("ana.lima"), 3);
    // Three failures on the first workstation and two here add up to five in the database.
    EXPECT_EQ(failTimes(other, QStringLiteral("ana.lima"), 2), QStringLiteral("2"));
    EXPECT_EQ(attempt(QStringLiteral("ana.lima"), QStringLiteral("segredo1")).reason(),
              UsersFailure::TooManyAttempts);

    // The first workstation's program is started again.
    m_login =
        std::make_unique<Login>(&m_module->database(), m_clock, QByteArray(), defaultFirstAccessPassword());
    // The new Login reads the count from the database and still refuses.
    EXPECT_EQ(attempt(QStringLiteral("ana.lima"), QStringLiteral("segredo1")).reason(),
              UsersFailure::TooManyAttempts);
    m_clock.advance(2000);
    // Both clocks move past the wait. The second workstation's success clears the shared row.
    otherClock.advance(2000);
    ASSERT_TRUE(other.attempt(m_session, QStringLiteral("ana.lima"), QStringLiteral("segredo1")));
    EXPECT_EQ(count("TentativasLogin"), 0);
}

TEST_P(LoginThrottleTest, AWaitWrittenByAWorkstationWhoseClockIsAheadEndsOnThisOne)
{
    // Another workstation, an hour ahead, counted eight wrong passwords (a wait of 16 s).
    const qint64 ahead = m_clock.now().toMSecsSinceEpoch() + 3600 * 1000;
    ASSERT_TRUE(
        m_module->database()
            .exec(QStringLiteral("INSERT INTO \"TentativasLogin\" (\"Login\", \"Falhas\", \"Ultima\") "
                                 "VALUES (?, ?, ?)"),
                  {QStringLiteral("ana.lima"), 8, ahead})
            .ok);
    const Result<UsersFailure> r = attempt(QStringLiteral("ana.lima"), QStringLiteral("segredo1"));
    // Eight failures mean a 16 s wait, and it ends 16 s later on this workstation's clock, not an
    // hour later.
    EXPECT_EQ(r.reason(), UsersFailure::TooManyAttempts);
    EXPECT_EQ(r.detail(), QStringLiteral("16"));
    m_clock.advance(16000);
    ASSERT_TRUE(attempt(QStringLiteral("ana.lima"), QStringLiteral("segredo1")));
}

TEST_P(LoginThrottleTest, ACountThatCannotBeReadLetsNobodyTryAndOneThatCannotBeStoredStillRefuses)
{
    // When the count cannot be read, even the right password is refused as LoginTable.
    m_failing->failOn = QStringLiteral("SELECT \"Falhas\"");
    const Result<UsersFailure> unread = attempt(QStringLiteral("ana.lima"), QStringLiteral("segredo1"));
    EXPECT_EQ(unread.reason(), UsersFailure::LoginTable);
    EXPECT_FALSE(m_session.loggedIn);
    EXPECT_FALSE(m_module->TUsuario().isActive());

    // When the new count cannot be stored, the wrong password is still refused, with the plain
    // message and no wait.
    m_failing->failOn = QStringLiteral("INSERT INTO \"TentativasLogin\"");
    const Result<UsersFailure> unstored = attempt(QStringLiteral("ana.lima"), QStringLiteral("errada"));
    EXPECT_EQ(unstored.reason(), UsersFailure::WrongPassword);
    EXPECT_EQ(usersMessage(unstored), QStringLiteral("Senha incorreta"));
    EXPECT_FALSE(m_session.loggedIn);
}

// Each suite runs once per engine, and engineName supplies the instance suffix.
INSTANTIATE_TEST_SUITE_P(Engines, LoginThrottleTest,
                         testing::Values(TestEngine::Sqlite, TestEngine::Postgres), engineName);

INSTANTIATE_TEST_SUITE_P(Engines, LoginTest, testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         engineName);

} // namespace
} // namespace quorvex
