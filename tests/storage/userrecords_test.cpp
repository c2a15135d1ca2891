/*
 * Tests UserRecords on each engine the suite is instantiated with, over a database the fixture
 * opens. SetUp opens a data module through openModule, which also hands back a FailingDatabase
 * pointer. Tests set its failOn to a statement kind and expect the calls that run such a statement
 * to report failure, then clear it. Each test saves users through saveUser, then checks both what
 * the records class returns and the texts read straight from the "Usuarios" table. The cases cover
 * exact lookups, insert and update round trips, refused over-long values, rows deleted behind the
 * class's back, failing statements and paging by name prefix.
 */
#include "format/parsers.h"
#include "storage/databasefixture.h"
#include "storage/userrecords.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvex {
namespace {

using domain::Profile;
using domain::User;
using domain::UserId;

class UserRecordsTest : public DatabaseFixture
{
protected:
    // The base SetUp runs first. When it skipped this engine or hit a fatal failure there is no
    // database, so nothing more is opened, and gtest does not run the test body.
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // openModule fills m_failing, the handle the tests later use to make statements fail.
        m_module = openModule(&m_failing);
        ASSERT_TRUE(m_module);
        // m_users is declared after m_module, so it is destroyed before the module whose database
        // it uses.
        m_users = std::make_unique<UserRecords>(m_module->database());
    }
    // A user as the registration makes one.
    static User physician(const QString& name, const QString& login, const QString& crm)
    {
        // The id stays default, so saveUser inserts this user. Name, login and CRM come from the
        // caller so lookups can tell users apart; the other fields are fixed values the round
        // trips compare.
        User u;
        u.name = name;
        u.profile = Profile::Medico;
        u.birthDate = format::date(QStringLiteral("01/02/1970"));
        u.cpf = format::cpf(QStringLiteral("123.456.789-09"));
        u.crm = crm;
        u.phone = QStringLiteral("11 5555-0000");
        u.login = login;
        u.email = QStringLiteral("medico@clinica.br");
        u.passwordHash = "$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA";
        return u;
    }
    // A failed save is a non-fatal failure carrying the storage detail. The default UserId
    // returned then matches the "not found" id of the lookup cases, so the later checks still run.
    UserId save(const User& u)
    {
        const ResultOf<UserId, StorageFailure> saved = m_users->saveUser(u);
        EXPECT_TRUE(saved) << saved.detail().toStdString();
        return saved ? saved.value() : UserId{};
    }
    // Reads a column straight from the table, past UserRecords, to check the text actually
    // written. Only the id is bound; the column name is placed in the SQL text. A failed query or
    // a missing row also gives a null QVariant.
    QVariant column(UserId id, const char* name)
    {
        const SqlResult r = m_module->database().exec(
            QStringLiteral("SELECT \"%1\" FROM \"Usuarios\" WHERE \"Registro\" = ?").arg(QLatin1String(name)),
            {id.value});
        return r.ok && !r.rows.isEmpty() ? r.rows.first().value(0) : QVariant();
    }

    std::unique_ptr<DataModule> m_module;
    FailingDatabase* m_failing = nullptr;
    std::unique_ptr<UserRecords> m_users;
};

TEST_P(UserRecordsTest, LookupsCompareTheWholeValueExactly)
{
    const UserId ana =
        save(physician(QStringLiteral("Dra. Ana"), QStringLiteral("ana.lima"), QStringLiteral("CRM-5")));
    const UserId beto =
        save(physician(QStringLiteral("Dr. Beto"), QStringLiteral("beto.m"), QStringLiteral("CRM-5")));
    // A default UserId means no match. Changing the case, adding a trailing space or a NUL, giving
    // a prefix, a '%' or an empty string must all miss. Values longer than the column must miss
    // rather than fail, since the loop asserts success.
    const struct
    {
        UserColumn column;
        QString value;
        UserId found;
    } cases[] = {
        {UserColumn::Login, QStringLiteral("ana.lima"), ana},
        {UserColumn::Login, QStringLiteral("Ana.Lima"), {}},
        {UserColumn::Login, QStringLiteral("ana.lima "), {}},
        {UserColumn::Login, QStringLiteral("ana"), {}},
        {UserColumn::Login, QStringLiteral("ana%"), {}},
        {UserColumn::Login, QString(), {}},
        {UserColumn::Login, QStringLiteral("ana.lima") + QChar(0), {}},
        // Longer than the column: no stored login can equal it.
        {UserColumn::Login, QString(51, QLatin1Char('a')), {}},
        {UserColumn::Name, QStringLiteral("Dr. Beto"), beto},
        {UserColumn::Name, QStringLiteral("DR. BETO"), {}},
        {UserColumn::Name, QString(60, QLatin1Char('x')), {}},
        // Two users with one CRM: the first by key.
        {UserColumn::Crm, QStringLiteral("CRM-5"), ana},
        {UserColumn::Crm, QStringLiteral("crm-5"), {}},
        {UserColumn::Crm, QString(16, QLatin1Char('9')), {}},
    };
    for (const auto& c : cases) {
        const std::string what = c.value.toStdString();
        // A miss is a success holding no id, so value_or turns it into the default id the cases
        // use.
        const auto with = m_users->userWith(c.column, c.value);
        ASSERT_TRUE(with) << what << ": " << with.detail().toStdString();
        EXPECT_EQ(with.value().value_or(UserId{}), c.found) << what;
        // Login cases also go through userByLogin, which yields a whole user or none; it must
        // agree with userWith.
        if (c.column != UserColumn::Login)
            continue;
        const auto byLogin = m_users->userByLogin(c.value);
        ASSERT_TRUE(byLogin) << what;
        EXPECT_EQ(byLogin.value() ? byLogin.value()->id : UserId{}, c.found) << what;
    }
    // The user found by login must equal the one loaded by id, field for field.
    const auto found = m_users->userByLogin(QStringLiteral("beto.m"));
    ASSERT_TRUE(found && found.value());
    EXPECT_EQ(*found.value(), m_users->loadUser(beto).value());
}

TEST_P(UserRecordsTest, AUserIsInsertedChangedAndReadBackAsStored)
{
    // The table starts empty. The count is checked again after the update, to show the update
    // added no row.
    ASSERT_EQ(m_users->userCount().value(), 0);
    User u = physician(QStringLiteral("Dr. Beto"), QStringLiteral("beto.m"), QStringLiteral("CRM-9"));
    const UserId id = save(u);
    ASSERT_TRUE(id.valid());
    // The saved user takes the id saveUser returned, so the loaded record can be compared whole.
    u.id = id;
    EXPECT_EQ(m_users->loadUser(id).value(), u);
    EXPECT_EQ(m_users->userCount().value(), 1);
    // The texts stored are those the window shows.
    EXPECT_EQ(column(id, "Perfil").toString(), QStringLiteral("Médico"));
    EXPECT_EQ(column(id, "Nascimento").toString(), QStringLiteral("01/02/1970"));
    EXPECT_EQ(column(id, "CPF").toString(), QStringLiteral("123.456.789-09"));
    // No notes were set, so OBS is NULL rather than an empty text.
    EXPECT_TRUE(column(id, "OBS").isNull());

    // Changed: masks left empty, a profile of its own, a field emptied; the notes written by others stay.
    ASSERT_TRUE(m_module->database()
                    .exec(QStringLiteral("UPDATE \"Usuarios\" SET \"OBS\" = ? WHERE \"Registro\" = ?"),
                          {QStringLiteral("plantão noturno"), id.value})
                    .ok);
    // loadUser reads OBS into notes, so changed carries them back into saveUser.
    User changed = m_users->loadUser(id).value();
    EXPECT_EQ(changed.notes, QStringLiteral("plantão noturno"));
    changed.profile = format::profile(QStringLiteral("Residente"));
    changed.otherProfile = QStringLiteral("Residente");
    // The all-blank mask text from format::date is stored as that same blank text, not as NULL;
    // the CPF mask below is kept the same way.
    changed.birthDate = format::date(QStringLiteral("  /  /    "));
    changed.cpf = format::cpf(QStringLiteral("   .   .   -  "));
    // An emptied phone is written as NULL, as the Telefone check shows.
    changed.phone.clear();
    // A user that has an id is an update: the same id comes back and the count stays at one.
    ASSERT_EQ(m_users->saveUser(changed).value(), id);
    EXPECT_EQ(m_users->loadUser(id).value(), changed);
    EXPECT_EQ(column(id, "Perfil").toString(), QStringLiteral("Residente"));
    EXPECT_EQ(column(id, "Nascimento").toString(), QStringLiteral("  /  /    "));
    EXPECT_EQ(column(id, "CPF").toString(), QStringLiteral("   .   .   -  "));
    EXPECT_TRUE(column(id, "Telefone").isNull());
    EXPECT_EQ(column(id, "OBS").toString(), QStringLiteral("plantão noturno"));
    EXPECT_EQ(m_users->userCount().value(), 1);

    // The new hash bytes are read back exactly as given.
    ASSERT_TRUE(m_users->replacePasswordHash(id, "$argon2id$novo"));
    EXPECT_EQ(m_users->loadUser(id).value().passwordHash, QByteArray("$argon2id$novo"));
}

TEST_P(UserRecordsTest, ATextTooLongForItsColumnIsRefusedAndNothingIsWritten)
{
    const UserId id =
        save(physician(QStringLiteral("Dr. Beto"), QStringLiteral("beto.m"), QStringLiteral("CRM-9")));
    // Each change makes one field one character too long (name 51, CRM 16, other profile 11, date
    // text 11) or puts a NUL in the login. Every case is tried as an update and, with the id
    // cleared, as an insert.
    const struct
    {
        const char* what;
        void (*change)(User&);
    } cases[] = {
        {"name of 51", [](User& u) { u.name = QString(51, QLatin1Char('n')); }},
        {"CRM of 16", [](User& u) { u.crm = QString(16, QLatin1Char('1')); }},
        {"profile of 11", [](User& u) { u.otherProfile = QString(11, QLatin1Char('p')); }},
        {"date of 11", [](User& u) { u.birthDate = format::date(QStringLiteral("01/02/19700")); }},
        {"null in the login", [](User& u) { u.login = QStringLiteral("beto") + QChar(0); }},
    };
    for (const auto& c : cases) {
        for (const bool update : {false, true}) {
            User u = m_users->loadUser(id).value();
            // With Profile::Other, the over-long otherProfile is the profile text the save tries
            // to write.
            u.profile = Profile::Other;
            c.change(u);
            if (!update)
                u.id = UserId{};
            const ResultOf<UserId, StorageFailure> saved = m_users->saveUser(u);
            ASSERT_FALSE(saved) << c.what << update;
            // The refusal is reported as DatabaseError with a detail text, rather than being
            // written shortened.
            EXPECT_EQ(saved.reason(), StorageFailure::DatabaseError);
            EXPECT_FALSE(saved.detail().isEmpty());
        }
    }
    // Neither the ten refused inserts nor the updates left a trace: still one row, with the
    // original name.
    EXPECT_EQ(m_users->userCount().value(), 1);
    EXPECT_EQ(column(id, "Nome").toString(), QStringLiteral("Dr. Beto"));
}

TEST_P(UserRecordsTest, AUserDeletedElsewhereCannotBeChangedAndADatabaseErrorIsAFailure)
{
    const UserId ana =
        save(physician(QStringLiteral("Dra. Ana"), QStringLiteral("ana.lima"), QStringLiteral("CRM-5")));
    const UserId beto =
        save(physician(QStringLiteral("Dr. Beto"), QStringLiteral("beto.m"), QStringLiteral("CRM-9")));
    // This copy keeps ana's id, so saving it after the delete is an update of a missing row, and
    // it must fail rather than insert.
    const User kept = m_users->loadUser(ana).value();
    ASSERT_TRUE(m_users->deleteUser(ana));
    EXPECT_EQ(m_users->userCount().value(), 1);
    EXPECT_FALSE(m_users->loadUser(ana));
    EXPECT_FALSE(m_users->saveUser(kept));
    EXPECT_FALSE(m_users->replacePasswordHash(ana, "$argon2id$x"));
    EXPECT_EQ(m_users->userCount().value(), 1);
    // Deleting it again changes nothing.
    EXPECT_TRUE(m_users->deleteUser(ana));
    EXPECT_EQ(m_users->userCount().value(), 1);

    // Made before the failure loop, so the UPDATE case carries a real change that must not reach
    // the table.
    User betoChanged = m_users->loadUser(beto).value();
    betoChanged.phone = QStringLiteral("11 0000-0000");
    // Each entry names the statement kind failOn is set to and a call that runs such a statement.
    // Every call must report failure instead of an empty or default result.
    const struct
    {
        const char* failOn;
        std::function<bool()> run;
    } failures[] = {
        {"SELECT", [&] { return bool(m_users->userCount()); }},
        {"SELECT", [&] { return bool(m_users->loadUser(beto)); }},
        {"SELECT", [&] { return bool(m_users->userByLogin(QStringLiteral("beto.m"))); }},
        {"SELECT", [&] { return bool(m_users->userWith(UserColumn::Name, QStringLiteral("Dr. Beto"))); }},
        {"INSERT",
         [&] {
             // The CRM is left empty; this case only needs a new user, so that an INSERT is run.
             return bool(m_users->saveUser(physician(QStringLiteral("Caio"), QStringLiteral("caio"), {})));
         }},
        {"UPDATE", [&] { return bool(m_users->saveUser(betoChanged)); }},
        {"UPDATE", [&] { return bool(m_users->replacePasswordHash(beto, "$argon2id$y")); }},
        {"DELETE", [&] { return bool(m_users->deleteUser(beto)); }},
    };
    for (const auto& f : failures) {
        m_failing->failOn = QString::fromLatin1(f.failOn);
        EXPECT_FALSE(f.run()) << f.failOn;
        // Cleared after each entry, so the next entry and the closing checks run on a working
        // database.
        m_failing->failOn.clear();
    }
    EXPECT_EQ(m_users->userCount().value(), 1);
    // The failed UPDATE left the phone as physician set it, and the failed DELETE left the count
    // at one.
    EXPECT_EQ(m_users->loadUser(beto).value().phone, QStringLiteral("11 5555-0000"));
}

TEST_P(UserRecordsTest, UsersArePagedInNameOrderAroundTheFirstNameBeginningWithThePrefix)
{
    // The names mix case, an accent, and the LIKE characters '%' and '_'. Login and CRM are built
    // from each name, so every user is distinct.
    for (const char* name : {"Bruno", "Ana", "ana", "Anabela", "André", "50%_off", "Zé", "Zeca"})
        save(physician(QString::fromUtf8(name), QString::fromUtf8(name) + QStringLiteral(".login"),
                       QStringLiteral("CRM ") + QString::fromUtf8(name)));
    // Code point order, as both engines compare.
    const QStringList order = {"50%_off", "Ana", "Anabela", "André", "Bruno", "Zeca", "Zé", "ana"};
    const auto names = [](const std::vector<UserRow>& rows) {
        QStringList n;
        for (const UserRow& r : rows)
            n.append(r.name);
        return n;
    };
    // Prefixes match literally and by case. "5_" and "%" find nothing, though as LIKE patterns
    // they would match "50%_off", and "anA" misses "ana". A miss gives match -1 and no rows, never
    // the nearby names.
    const struct
    {
        const char* prefix;
        const char* match; // nullptr: none, and no rows
    } cases[] = {
        {"", "50%_off"}, {"A", "Ana"},   {"Anab", "Anabela"}, {"And", "André"},
        {"a", "ana"},    {"Z", "Zeca"},  {"Zé", "Zé"},        {"50%", "50%_off"},
        {"5_", nullptr}, {"%", nullptr}, {"C", nullptr},      {"anA", nullptr},
    };
    // Each case is paged with 40, 3 and 1 rows. The page starts up to count/2 rows before the
    // first matching name. For example, "Z" with count 3: Zeca is at 5, before = min(5, 1) = 1,
    // the rows are order.mid(4, 3) = Bruno, Zeca, Zé, match is 1, moreBefore is true (4 > 0) and
    // moreAfter is true (4 + 3 < 8).
    for (const int count : {40, 3, 1}) {
        for (const auto& c : cases) {
            // No starting key and paging forward; count is the page size.
            const auto page = m_users->findUsers(QString::fromUtf8(c.prefix),
                                                 PageRequest{std::nullopt, true, false, count});
            ASSERT_TRUE(page) << page.detail().toStdString();
            const Page<UserRow>& p = page.value();
            if (!c.match) {
                EXPECT_EQ(p.match, -1) << c.prefix;
                EXPECT_TRUE(p.rows.empty()) << c.prefix;
                continue;
            }
            const int at = int(order.indexOf(QString::fromUtf8(c.match)));
            const int before = std::min(at, count / 2);
            EXPECT_EQ(p.match, before) << c.prefix << " " << count;
            EXPECT_EQ(names(p.rows), order.mid(at - before, count)) << c.prefix << " " << count;
            EXPECT_EQ(p.moreBefore, at - before > 0) << c.prefix << " " << count;
            EXPECT_EQ(p.moreAfter, at - before + count < order.size()) << c.prefix << " " << count;
        }
    }
    // Paged on from a row either way, the row itself left out, until none follow.
    const auto all = m_users->findUsers(QString(), PageRequest{std::nullopt, true, false, 100});
    ASSERT_TRUE(all);
    const std::vector<UserRow>& rows = all.value().rows;
    ASSERT_EQ(rows.size(), std::size_t(order.size()));
    // From Anabela (index 2) forward, the three after it come back: André, Bruno and Zeca, with
    // more following.
    const auto later = m_users->findUsers(QString(), PageRequest{rows[2].key, true, false, 3});
    ASSERT_TRUE(later);
    EXPECT_EQ(names(later.value().rows), order.mid(3, 3));
    EXPECT_TRUE(later.value().moreAfter);
    // Backward from Anabela, three are asked for but only two rows precede it, so 50%_off and Ana
    // come back and moreBefore is false.
    const auto earlier = m_users->findUsers(QString(), PageRequest{rows[2].key, false, false, 3});
    ASSERT_TRUE(earlier);
    EXPECT_EQ(names(earlier.value().rows), order.mid(0, 2));
    EXPECT_FALSE(earlier.value().moreBefore);
    // The grid's columns as the windows show them.
    const UserRow& ana = rows[1];
    EXPECT_EQ(ana.profile, QString::fromUtf8("Médico"));
    EXPECT_EQ(ana.birthDate, QStringLiteral("01/02/1970"));
    EXPECT_EQ(ana.crm, QStringLiteral("CRM Ana"));
    // A failing statement is a failure, not an empty page.
    m_failing->failOn = QStringLiteral("SELECT");
    // With SELECT failing, even a default PageRequest must come back as a failure.
    EXPECT_FALSE(m_users->findUsers(QStringLiteral("A"), {}));
    m_failing->failOn.clear();
}

INSTANTIATE_TEST_SUITE_P(Engines, UserRecordsTest, testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         engineName);

} // namespace
} // namespace quorvex
