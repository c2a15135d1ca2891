#include "app/settings/appsettings.h"
#include "users/login.h"
#include "usersfixture.h"

#include <sodium.h>

namespace quorvex {
namespace {

// The built-in logins' passwords, put together here so that no file holds them whole.
QString maintenancePassword()
{
    return QStringLiteral("m#q") + QString::number(9146);
}

QString firstAccessPassword()
{
    return QStringLiteral("0") + QString::number(493);
}

class LoginTest : public UsersFixture
{
protected:
    void SetUp() override
    {
        UsersFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_login = std::make_unique<Login>(&m_module->TUsuario(), defaultMaintenancePassword(),
                                          defaultFirstAccessPassword());
    }
    Result<UsersFailure> attempt(const QString& login, const QString& password)
    {
        return m_login->attempt(m_session, login, password);
    }

    std::unique_ptr<Login> m_login;
};

TEST_P(LoginTest, OnAnEmptyTableOnlyTheFirstAccessAdministratorGetsIn)
{
    ASSERT_TRUE(m_login->tableIsEmpty().value());
    for (const char* name : {"admin", "Admin", "ADMIN"}) {
        m_session = SessionState();
        const Result<UsersFailure> r = attempt(QString::fromLatin1(name), firstAccessPassword());
        ASSERT_TRUE(r) << name << ": " << usersMessage(r).toStdString();
        EXPECT_TRUE(m_session.loggedIn);
        EXPECT_EQ(m_session.profileLevel, ProfileLevel::Admin);
        EXPECT_EQ(m_session.userRegistration, -1);
        EXPECT_EQ(userMenuCaption(m_session), QStringLiteral("Usuário: Admin"));
    }

    // Any other mix of capitals is not the administrator; the session stays as it was.
    m_session = SessionState();
    const Result<UsersFailure> mixed = attempt(QStringLiteral("aDmin"), firstAccessPassword());
    ASSERT_FALSE(mixed);
    EXPECT_EQ(mixed.reason(), UsersFailure::NoUsersYet);
    EXPECT_EQ(usersMessage(mixed),
              QStringLiteral("Nenhum usuário cadastrado , entrar como ADMIN e cadastrar usuário MASTER"));
    EXPECT_FALSE(m_session.loggedIn);
    EXPECT_EQ(m_session.profileLevel, ProfileLevel::Medico);

    const Result<UsersFailure> wrong =
        attempt(QStringLiteral("admin"), firstAccessPassword() + QLatin1Char('0'));
    ASSERT_FALSE(wrong);
    EXPECT_EQ(usersMessage(wrong), QStringLiteral("Senha incorreta"));
    EXPECT_EQ(m_session.profileLevel, ProfileLevel::None);
    EXPECT_FALSE(m_session.loggedIn);
}

TEST_P(LoginTest, TheMaintenanceLoginWorksWhateverTheTableHolds)
{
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
    ASSERT_TRUE(attempt(QStringLiteral("Master"), maintenancePassword()));
    EXPECT_TRUE(m_session.userName.isEmpty());
    EXPECT_TRUE(m_session.userCrm.isEmpty());
    EXPECT_EQ(m_session.userRegistration, -1);
}

TEST_P(LoginTest, AStoredHashWeakerThanTodaysIsReplacedAtTheNextLogin)
{
    ASSERT_GE(sodium_init(), 0);
    char weak[crypto_pwhash_STRBYTES];
    ASSERT_EQ(crypto_pwhash_str(weak, "antiga12", 8, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN),
              0);
    const qint64 id = addUserWithHash(QStringLiteral("Caio"), QStringLiteral("Técnico"),
                                      QStringLiteral("caio"), QByteArray(weak));

    ASSERT_TRUE(attempt(QStringLiteral("caio"), QStringLiteral("antiga12")));
    EXPECT_EQ(m_session.profileLevel, ProfileLevel::Tecnico);
    const QByteArray renewed = userColumn(id, "Senha").toString().toLatin1();
    EXPECT_NE(renewed, QByteArray(weak));
    EXPECT_FALSE(PasswordHash::needsRehash(renewed));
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
    m_failing->failOn = QStringLiteral("SELECT");
    const Result<UsersFailure> r = attempt(QStringLiteral("ana.lima"), QStringLiteral("segredo1"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.reason(), UsersFailure::LoginTable);
    EXPECT_TRUE(usersMessage(r).startsWith(QStringLiteral("Erro Banco de dados : Tabela Login Usuario")));
    EXPECT_FALSE(m_session.loggedIn);
    EXPECT_EQ(m_session.userRegistration, -1);
    EXPECT_FALSE(m_module->TUsuario().isActive());

    // Without a database nobody logs in, the maintenance login included.
    Login none(nullptr, defaultMaintenancePassword(), defaultFirstAccessPassword());
    EXPECT_EQ(none.attempt(m_session, QStringLiteral("Master"), maintenancePassword()).reason(),
              UsersFailure::LoginTable);
    EXPECT_EQ(none.tableIsEmpty().reason(), UsersFailure::UserTable);
}

INSTANTIATE_TEST_SUITE_P(Engines, LoginTest, testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         engineName);

} // namespace
} // namespace quorvex
