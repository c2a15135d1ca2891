/*
 * Exercises UserRegistration on each database engine through its two steps. prepare fills a
 * UserForm and returns a UserFormSetup for the chosen mode. confirm validates the form, then
 * writes, changes or deletes the Usuarios row, and may log the session in. The fixture opens the
 * users table and builds forms that pass every check, and include() takes the profile prepare
 * offers when a form leaves it empty. The tests cover: the check order with the field each refusal
 * focuses, the first user becoming Master, repeated CRM, name and login, hashed passwords,
 * confirmed deletion, database errors that leave rows untouched, and working on the chosen user
 * whatever row the grid shows.
 */
#include "users/userregistration.h"
#include "usersfixture.h"

namespace quorvex {
namespace {

class UserRegistrationTest : public UsersFixture
{
protected:
    void SetUp() override
    {
        UsersFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The registration gets the database and the message sink. The table is opened because
        // tests position it and read its current row.
        m_rules = std::make_unique<UserRegistration>(&m_module->database(), m_messages);
        ASSERT_TRUE(m_module->TUsuario().open());
    }
    // A physician's form that passes every check.
    static UserForm physician(const QString& name, const QString& login, const QString& crm)
    {
        // The CRM varies per call because the uniqueness test needs it to. The password and
        // confirmation match and are eight characters long.
        UserForm f;
        f.nome = name;
        f.perfil = QStringLiteral("Médico");
        f.nascimento = QStringLiteral("01/02/1970");
        f.cpf = QStringLiteral("123.456.789-09");
        f.crm = crm;
        f.telefone = QStringLiteral("11 5555-0000");
        f.email = QStringLiteral("medico@clinica.br");
        f.login = login;
        f.senha = QStringLiteral("senha123");
        f.confirmacao = QStringLiteral("senha123");
        return f;
    }
    ResultOf<UserConfirmed, UsersFailure> include(UserForm& f)
    {
        UserForm shown;
        // prepare runs first, as the window would run it. Only the profile it offers is kept, and
        // only when the form has none.
        m_rules->prepare(UserMode::Inclusao, shown);
        f.perfil = f.perfil.isEmpty() ? shown.perfil : f.perfil;
        return m_rules->confirm(UserMode::Inclusao, f, m_session);
    }

    std::unique_ptr<UserRegistration> m_rules;
};

TEST_P(UserRegistrationTest, TheChecksRunInTheirOrderAndNameTheFieldToFix)
{
    // An existing Master is stored first so the new user is not the first one, which prepare and
    // confirm treat specially.
    addUser(QStringLiteral("Primeiro"), QStringLiteral("Master"), QStringLiteral("primeiro"),
            QStringLiteral("primeiro1"));
    const struct
    {
        const char* what;
        void (*change)(UserForm&);
        UsersFailure refusal;
        UserField focus;
    } cases[] = {
        {"blank name", [](UserForm& f) { f.nome = QStringLiteral("   "); }, UsersFailure::UserNameMissing,
         UserField::Nome},
        {"name and CPF wrong",
         [](UserForm& f) {
             // Name and CPF are both wrong, and the name is reported, so it is checked first.
             f.nome.clear();
             f.cpf = QStringLiteral("123.456.789-08");
         },
         UsersFailure::UserNameMissing, UserField::Nome},
        {"CPF", [](UserForm& f) { f.cpf = QStringLiteral("123.456.789-08"); }, UsersFailure::UserCpfInvalid,
         UserField::Cpf},
        {"physician without CRM", [](UserForm& f) { f.crm = QStringLiteral("  "); },
         UsersFailure::UserCrmMissing, UserField::Crm},
        {"login of 3", [](UserForm& f) { f.login = QStringLiteral("abc"); }, UsersFailure::UserLoginTooShort,
         UserField::Login},
        {"login of blanks", [](UserForm& f) { f.login = QStringLiteral("    "); },
         UsersFailure::UserLoginTooShort, UserField::Login},
        {"password of 3",
         [](UserForm& f) {
             // Password and confirmation are both short, and the password is reported before the
             // confirmation.
             f.senha = QStringLiteral("abc");
             f.confirmacao = QStringLiteral("abc");
         },
         UsersFailure::UserPasswordTooShort, UserField::Senha},
        {"confirmation of 3", [](UserForm& f) { f.confirmacao = QStringLiteral("abc"); },
         UsersFailure::UserConfirmationTooShort, UserField::Confirmacao},
        {"passwords differ", [](UserForm& f) { f.confirmacao = QStringLiteral("senha124"); },
         UsersFailure::UserPasswordsDiffer, UserField::Senha},
    };
    // Each case starts from a fresh passing form, so only its change can fail. Four blanks become
    // an empty login once trailing blanks are removed, and a confirmation differing in its last
    // character is refused as differing passwords.
    for (const auto& c : cases) {
        UserForm f = physician(QStringLiteral("Dr. Beto"), QStringLiteral("beto.m"), QStringLiteral("CRM-9"));
        c.change(f);
        const ResultOf<UserConfirmed, UsersFailure> r = include(f);
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(r.reason(), c.refusal) << c.what;
        EXPECT_EQ(focusFor(r.reason()), c.focus) << c.what;
    }
    EXPECT_EQ(usersMessage(UsersFailure::UserLoginTooShort),
              QStringLiteral("Favor digitar um Login com 4 digitos ou mais"));
    // None of the refused forms reached the table, so only Primeiro is stored.
    EXPECT_EQ(count("Usuarios"), 1);

    // Trailing blanks are removed from the name, CRM and login before they are checked and stored;
    // an empty CPF passes, and an operator needs no CRM.
    UserForm f = physician(QStringLiteral("Op. Carla  "), QStringLiteral("carla.op  "), QString());
    f.perfil = QStringLiteral("Operador");
    // A CPF of mask blanks counts as empty and passes, as the comment above says.
    f.cpf = QStringLiteral("   .   .   -  ");
    const ResultOf<UserConfirmed, UsersFailure> saved = include(f);
    ASSERT_TRUE(saved) << usersMessage(saved).toStdString();
    // include() passes f by reference, so the trimmed values confirm stored are visible here.
    EXPECT_EQ(f.nome, QStringLiteral("Op. Carla"));
    EXPECT_EQ(f.login, QStringLiteral("carla.op"));
    EXPECT_EQ(count("Usuarios"), 2);
}

TEST_P(UserRegistrationTest, TheFirstUserIsTheClinicsMasterAndLogsTheProgramInAsHim)
{
    UserForm shown;
    // With no users stored, Master is offered and locked, and the profile list has exactly three
    // entries.
    const UserFormSetup first = m_rules->prepare(UserMode::Inclusao, shown);
    EXPECT_EQ(shown.perfil, QStringLiteral("Master"));
    EXPECT_FALSE(first.profileEnabled);
    EXPECT_EQ(first.profiles, QStringList({"Master", "Médico", "Operador"}));
    EXPECT_EQ(first.okCaption, QStringLiteral("Confirma Inclusão"));

    // Logged in as the first-access administrator.
    m_session.loggedIn = true;
    m_session.profileLevel = ProfileLevel::Admin;
    UserForm f = physician(QStringLiteral("Dr. Chefe"), QStringLiteral("chefe"), QStringLiteral("CRM-1"));
    f.perfil = shown.perfil;
    const ResultOf<UserConfirmed, UsersFailure> r = m_rules->confirm(UserMode::Inclusao, f, m_session);
    ASSERT_TRUE(r) << usersMessage(r).toStdString();
    EXPECT_TRUE(r.value().loggedInAsMaster);
    EXPECT_EQ(m_session.profileLevel, ProfileLevel::Master);
    EXPECT_EQ(m_session.userName, QStringLiteral("Dr. Chefe"));
    EXPECT_EQ(m_session.userCrm, QStringLiteral("CRM-1"));
    const SqlResult row = m_module->database().exec(QStringLiteral("SELECT \"Registro\" FROM \"Usuarios\""));
    ASSERT_TRUE(row.ok && row.rows.size() == 1);
    // The session's registration is the key of the only row, the user just written.
    EXPECT_EQ(m_session.userRegistration, row.rows.first().value(0).toLongLong());

    // Later inclusions offer a physician first, and "Master" stays in the list.
    UserForm next;
    const UserFormSetup later = m_rules->prepare(UserMode::Inclusao, next);
    EXPECT_EQ(next.perfil, QStringLiteral("Médico"));
    EXPECT_TRUE(later.profileEnabled);
    EXPECT_TRUE(later.profiles.contains(QStringLiteral("Master")));
    // Later prepares leave the password empty and offer Médico as an enabled choice.
    EXPECT_TRUE(next.senha.isEmpty());
}

TEST_P(UserRegistrationTest, SavingAMasterLogsInTheUserSavedNotTheFirstInNameOrder)
{
    // Reopening the table sorted by name puts Ana before Zeca. The session must still get Zeca's
    // key, not the first row in that order.
    const qint64 ana = addUser(QStringLiteral("Ana"), QStringLiteral("Operador"), QStringLiteral("ana.op"),
                               QStringLiteral("anaop123"));
    m_module->TUsuario().close();
    ASSERT_TRUE(m_module->TUsuario().setSortField(QStringLiteral("Nome")));
    ASSERT_TRUE(m_module->TUsuario().open());
    UserForm f = physician(QStringLiteral("Zeca"), QStringLiteral("zeca.m"), QStringLiteral("CRM-7"));
    f.perfil = QStringLiteral("Master");
    const ResultOf<UserConfirmed, UsersFailure> r = m_rules->confirm(UserMode::Inclusao, f, m_session);
    ASSERT_TRUE(r) << usersMessage(r).toStdString();
    EXPECT_NE(m_session.userRegistration, ana);
    EXPECT_EQ(userColumn(m_session.userRegistration, "Nome").toString(), QStringLiteral("Zeca"));
    EXPECT_EQ(r.value().user, domain::UserId{m_session.userRegistration});
}

TEST_P(UserRegistrationTest, ANewUserMayNotRepeatAPhysiciansCrmANameOrALogin)
{
    addUser(QStringLiteral("Dra. Ana"), QStringLiteral("Médico"), QStringLiteral("ana.lima"),
            QStringLiteral("segredo1"), QStringLiteral("CRM-5"));
    const struct
    {
        const char* name;
        const char* login;
        const char* crm;
        const char* profile;
        UsersFailure refusal;
        UserField focus;
    } cases[] = {
        {"Dr. Beto", "beto.m", "CRM-5", "Médico", UsersFailure::UserCrmTaken, UserField::Crm},
        {"Dra. Ana", "ana.2", "CRM-6", "Médico", UsersFailure::UserNameTaken, UserField::Nome},
        {"Dr. Beto", "ana.lima", "CRM-6", "Médico", UsersFailure::UserLoginTaken, UserField::Nome},
    };
    // Each case repeats exactly one of Ana's fields: her CRM, her name or her login. A repeated
    // login is expected to focus the name field.
    for (const auto& c : cases) {
        UserForm f =
            physician(QString::fromUtf8(c.name), QString::fromUtf8(c.login), QString::fromUtf8(c.crm));
        f.perfil = QString::fromUtf8(c.profile);
        const ResultOf<UserConfirmed, UsersFailure> r = include(f);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.reason(), c.refusal) << c.name;
        EXPECT_EQ(focusFor(r.reason()), c.focus) << c.name;
    }
    EXPECT_EQ(usersMessage(UsersFailure::UserCrmTaken), QStringLiteral("CRM já cadastrado"));

    // Two operators (or an operator and a physician) may share a CRM.
    UserForm op = physician(QStringLiteral("Op. Dani"), QStringLiteral("dani.op"), QStringLiteral("CRM-5"));
    // The CRM is refused only when a physician repeats a physician's CRM.
    op.perfil = QStringLiteral("Operador");
    ASSERT_TRUE(include(op));
    EXPECT_EQ(count("Usuarios"), 2);
}

TEST_P(UserRegistrationTest, ThePasswordIsStoredAsAHashAndAChangeNeedsItTypedAgain)
{
    UserForm form = physician(QStringLiteral("Dr. Beto"), QStringLiteral("beto.m"), QStringLiteral("CRM-9"));
    ASSERT_TRUE(include(form));
    DataTable& users = m_module->TUsuario();
    ASSERT_EQ(users.locate(QStringLiteral("Login"), QStringLiteral("beto.m")), DataTable::Lookup::Found);
    const qint64 beto = users.currentKey();
    // The Senha column is read back as text and converted to Latin-1 bytes for PasswordHash.
    const QByteArray stored = userColumn(beto, "Senha").toString().toLatin1();
    EXPECT_TRUE(PasswordHash::isHash(stored)) << stored.constData();
    EXPECT_FALSE(stored.contains("senha123"));
    EXPECT_TRUE(PasswordHash::verify(stored, QStringLiteral("senha123")));

    // Changing: the fields come from the row, the passwords never.
    const UserChoice change(UserMode::Alteracao, domain::UserId{beto});
    UserForm f;
    // A password left in the form must be cleared by prepare when it loads the row.
    f.senha = QStringLiteral("left-behind");
    const UserFormSetup setup = m_rules->prepare(change, f);
    EXPECT_EQ(setup.okCaption, QStringLiteral("Confirma Alteração"));
    EXPECT_EQ(f.nome, QStringLiteral("Dr. Beto"));
    EXPECT_EQ(f.crm, QStringLiteral("CRM-9"));
    EXPECT_EQ(f.login, QStringLiteral("beto.m"));
    EXPECT_EQ(f.perfil, QStringLiteral("Médico"));
    EXPECT_TRUE(f.senha.isEmpty());
    // Without a retyped password, the change is refused as too short, so a change always rewrites
    // the hash.
    const ResultOf<UserConfirmed, UsersFailure> untyped = m_rules->confirm(change, f, m_session);
    ASSERT_FALSE(untyped);
    EXPECT_EQ(untyped.reason(), UsersFailure::UserPasswordTooShort);

    f.telefone = QStringLiteral("11 5555-1111");
    f.senha = f.confirmacao = QStringLiteral("nova5678");
    ASSERT_TRUE(m_rules->confirm(change, f, m_session));
    // The change updated Beto's row in place instead of adding a new one.
    EXPECT_EQ(count("Usuarios"), 1);
    EXPECT_EQ(userColumn(beto, "Telefone").toString(), QStringLiteral("11 5555-1111"));
    EXPECT_TRUE(
        PasswordHash::verify(userColumn(beto, "Senha").toString().toLatin1(), QStringLiteral("nova5678")));
}

TEST_P(UserRegistrationTest, ADeletionIsConfirmedFirst)
{
    addUser(QStringLiteral("Dr. Beto"), QStringLiteral("Médico"), QStringLiteral("beto.m"),
            QStringLiteral("x1234"));
    ASSERT_TRUE(m_module->TUsuario().first());
    // The grid is moved to its first row, and that key is the user chosen for deletion.
    const UserChoice deletion(UserMode::Exclusao, domain::UserId{m_module->TUsuario().currentKey()});
    UserForm f;
    const UserFormSetup setup = m_rules->prepare(deletion, f);
    EXPECT_FALSE(setup.fieldsEnabled);
    EXPECT_FALSE(setup.profileEnabled);
    EXPECT_EQ(setup.okCaption, QStringLiteral("Confirma Exclusão"));
    EXPECT_EQ(f.nome, QStringLiteral("Dr. Beto"));

    // The queued false declines the question, the row stays, and the refusal carries no message of
    // its own.
    m_messages.answers = {false};
    const ResultOf<UserConfirmed, UsersFailure> kept = m_rules->confirm(deletion, f, m_session);
    ASSERT_FALSE(kept);
    EXPECT_EQ(kept.reason(), UsersFailure::UserDeletionDeclined);
    EXPECT_TRUE(usersMessage(kept).isEmpty());
    EXPECT_EQ(m_messages.questions, QStringList{QStringLiteral("Excluir Usuário: Deseja excluir usuário?")});
    EXPECT_EQ(count("Usuarios"), 1);

    // Repeating the deletion with no declining answer queued removes the row.
    ASSERT_TRUE(m_rules->confirm(deletion, f, m_session));
    EXPECT_EQ(count("Usuarios"), 0);
}

TEST_P(UserRegistrationTest, ADatabaseErrorWhilePostingIsToldAndLeavesTheRowAsItWas)
{
    const qint64 ana =
        addUser(QStringLiteral("Dra. Ana"), QStringLiteral("Médico"), QStringLiteral("ana.lima"),
                QStringLiteral("segredo1"), QStringLiteral("CRM-5"));
    // The fixture fails the user INSERT. confirm then refuses with UserWrite and tells the
    // database error.
    m_failing->failOn = QStringLiteral("INSERT INTO \"Usuarios\"");
    UserForm beto = physician(QStringLiteral("Dr. Beto"), QStringLiteral("beto.m"), QStringLiteral("CRM-9"));
    const ResultOf<UserConfirmed, UsersFailure> added = include(beto);
    ASSERT_FALSE(added);
    EXPECT_EQ(added.reason(), UsersFailure::UserWrite);
    EXPECT_TRUE(usersMessage(added).startsWith(QStringLiteral("Erro Banco de dados : ")))
        << usersMessage(added).toStdString();
    EXPECT_EQ(count("Usuarios"), 1);

    // Ana is put on the grid's current row so the check below can show the grid is unchanged after
    // the failed update.
    ASSERT_EQ(m_module->TUsuario().moveToKey(ana), DataTable::Lookup::Found);
    const UserChoice change(UserMode::Alteracao, domain::UserId{ana});
    UserForm f;
    m_rules->prepare(change, f);
    f.nome = QStringLiteral("Dra. Ana Lima");
    f.senha = f.confirmacao = QStringLiteral("trocada1");
    // From here any UPDATE fails. Ana's name, her password hash and the grid's row must all stay
    // as stored.
    m_failing->failOn = QStringLiteral("UPDATE");
    const ResultOf<UserConfirmed, UsersFailure> changed = m_rules->confirm(change, f, m_session);
    ASSERT_FALSE(changed);
    EXPECT_TRUE(usersMessage(changed).startsWith(QStringLiteral("Erro Banco de dados : ")));
    EXPECT_EQ(userColumn(ana, "Nome").toString(), QStringLiteral("Dra. Ana"));
    EXPECT_TRUE(
        PasswordHash::verify(userColumn(ana, "Senha").toString().toLatin1(), QStringLiteral("segredo1")));
    EXPECT_EQ(m_module->TUsuario().text(QStringLiteral("Nome")), QStringLiteral("Dra. Ana"));
}

// The registration works on the user the registry chose, wherever the users grid stands; what its
// window does not show stays as stored, and a user deleted by another workstation is not recreated.
TEST_P(UserRegistrationTest, TheChosenUserIsChangedOrDeletedWhateverRowTheGridShows)
{
    const qint64 ana =
        addUser(QStringLiteral("Dra. Ana"), QStringLiteral("Médico"), QStringLiteral("ana.lima"),
                QStringLiteral("segredo1"), QStringLiteral("CRM-5"));
    const qint64 beto = addUser(QStringLiteral("Dr. Beto"), QStringLiteral("Operador"),
                                QStringLiteral("beto.m"), QStringLiteral("segredo2"));
    // Ana gets an OBS value the tests never put in the form and a mask-only birth date, so the
    // test can check that a change keeps both.
    ASSERT_TRUE(m_module->database()
                    .exec(QStringLiteral("UPDATE \"Usuarios\" SET \"OBS\" = ?, \"Nascimento\" = ? "
                                         "WHERE \"Registro\" = ?"),
                          {QStringLiteral("plantão"), QStringLiteral("  /  /    "), ana})
                    .ok);
    // The grid stands on Beto while the chosen user is Ana.
    ASSERT_EQ(m_module->TUsuario().moveToKey(beto), DataTable::Lookup::Found);

    const UserChoice change(UserMode::Alteracao, domain::UserId{ana});
    UserForm f;
    ASSERT_TRUE(m_rules->prepare(change, f).filled);
    EXPECT_EQ(f.nome, QStringLiteral("Dra. Ana"));
    EXPECT_EQ(f.nascimento, QStringLiteral("  /  /    "));
    f.telefone = QStringLiteral("11 4444-0000");
    f.senha = f.confirmacao = QStringLiteral("trocada1");
    const ResultOf<UserConfirmed, UsersFailure> changed = m_rules->confirm(change, f, m_session);
    ASSERT_TRUE(changed) << usersMessage(changed).toStdString();
    EXPECT_EQ(changed.value().user, domain::UserId{ana});
    EXPECT_EQ(userColumn(ana, "Telefone").toString(), QStringLiteral("11 4444-0000"));
    EXPECT_EQ(userColumn(ana, "OBS").toString(), QStringLiteral("plantão"));
    EXPECT_EQ(userColumn(ana, "Nascimento").toString(), QStringLiteral("  /  /    "));
    // Beto's telephone stays null, so the grid's row was not written.
    EXPECT_TRUE(userColumn(beto, "Telefone").isNull());

    // Deleted elsewhere while the window was open: the change is refused and nothing comes back.
    ASSERT_TRUE(m_rules->confirm(UserChoice(UserMode::Exclusao, domain::UserId{ana}), f, m_session));
    EXPECT_EQ(count("Usuarios"), 1);
    EXPECT_FALSE(userColumn(beto, "Nome").isNull());
    // The change for the deleted Ana fails as a write error and does not insert her again.
    const ResultOf<UserConfirmed, UsersFailure> lost = m_rules->confirm(change, f, m_session);
    ASSERT_FALSE(lost);
    EXPECT_EQ(lost.reason(), UsersFailure::UserWrite);
    EXPECT_EQ(count("Usuarios"), 1);

    // Nothing chosen: nothing is changed or deleted.
    for (const UserMode mode : {UserMode::Alteracao, UserMode::Exclusao}) {
        // A UserChoice built from the mode alone names no user, so confirm succeeds but reports
        // done as false.
        const ResultOf<UserConfirmed, UsersFailure> none = m_rules->confirm(UserChoice(mode), f, m_session);
        ASSERT_TRUE(none);
        EXPECT_FALSE(none.value().done);
    }
    EXPECT_EQ(count("Usuarios"), 1);
}

// Every TEST_P runs once on SQLite and once on Postgres, and engineName labels each run.
INSTANTIATE_TEST_SUITE_P(Engines, UserRegistrationTest,
                         testing::Values(TestEngine::Sqlite, TestEngine::Postgres), engineName);

} // namespace
} // namespace quorvex
