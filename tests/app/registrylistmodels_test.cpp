#include "app/registry/examlistmodel.h"
#include "app/registry/patientlistmodel.h"
#include "app/registry/userlistmodel.h"
#include "storage/clinicstore.h"
#include "storage/databasefixture.h"
#include "storage/userrecords.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

const ListColumn<PatientRow> kNames[] = {{"Nome", [](const PatientRow& r) { return r.name; }, 320}};
const ListColumn<ExamRow> kNumbers[] = {
    {"Nro Exame", [](const ExamRow& r) { return r.number; }, kTitleWidth}};
const ListColumn<UserRow> kUserNames[] = {{"Nome", [](const UserRow& r) { return r.name; }, 320}};

class RegistryListModelsTest : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_module = openModule(&m_failing);
        ASSERT_TRUE(m_module);
        m_store = std::make_unique<ClinicStore>(db());
    }

    Database& db() { return m_module->database(); }

    // Patients named `prefix` and a number of three digits, in that order; their keys.
    std::vector<qint64> addPatients(const char* prefix, int count)
    {
        std::vector<qint64> keys;
        for (int i = 0; i < count; ++i) {
            const SqlResult r = db().exec(
                QStringLiteral("INSERT INTO \"Cadastro\" (\"Nome\") VALUES (?) RETURNING \"idPaciente\""),
                {QString::fromLatin1(prefix) + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))});
            EXPECT_TRUE(r.ok && !r.rows.isEmpty()) << db().lastError().toStdString();
            keys.push_back(r.ok && !r.rows.isEmpty() ? r.rows.first().value(0).toLongLong() : -1);
        }
        return keys;
    }
    qint64 addExam(qint64 patient, const QString& number)
    {
        const SqlResult r = db().exec(QStringLiteral("INSERT INTO \"Paciente\" (\"idPaciente\", \"Exame\") "
                                                     "VALUES (?, ?) RETURNING \"Registro\""),
                                      {patient, number});
        EXPECT_TRUE(r.ok && !r.rows.isEmpty()) << db().lastError().toStdString();
        return r.ok && !r.rows.isEmpty() ? r.rows.first().value(0).toLongLong() : -1;
    }
    static QString name(const PatientListModel& model, int row)
    {
        return model.index(row, 0).data().toString();
    }

    std::unique_ptr<DataModule> m_module;
    FailingDatabase* m_failing = nullptr;
    std::unique_ptr<ClinicStore> m_store;
};

TEST_P(RegistryListModelsTest, TheSearchFindsAMatchAmongTheRowsShownWithoutReading)
{
    addPatients("Ana ", 30);
    addPatients("Bia ", 30);
    addPatients("Caio ", 100);
    PatientListModel model(*m_store, kNames);
    const ResultOf<int, StorageFailure> first = model.reloadAround(std::nullopt);
    ASSERT_TRUE(first);
    EXPECT_EQ(model.rowCount(), PatientListModel::kPage + 1);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nome"));

    const struct
    {
        const char* prefix;
        const char* match; // nullptr: none
        bool reads;        // whether the match lies outside the rows shown
    } cases[] = {
        {"Ana", "Ana 000", false},    {"Ana 01", "Ana 010", false},  {"Bia", "Bia 000", false},
        {"Bia 00", "Bia 000", false}, {"Ana 9", nullptr, false},     {"Aa", nullptr, false},
        {"", "Ana 000", false},       {"Caio 09", "Caio 090", true}, {"Caio 099", "Caio 099", false},
        {"Bia 02", "Bia 020", true},  {"Z", nullptr, false},
    };
    for (const auto& c : cases) {
        const QString prefix = QString::fromLatin1(c.prefix);
        // Every read of a page fails while the guard stands (asking where the match stands does
        // not: one row, read at every search).
        m_failing->failOn = QStringLiteral("SELECT \"Nome\", \"Sexo\"");
        const ResultOf<int, StorageFailure> found = model.showMatch(prefix);
        const bool read = m_failing->failOn.isEmpty();
        m_failing->failOn.clear();
        EXPECT_EQ(read, c.reads) << c.prefix;
        if (read) {
            EXPECT_FALSE(found) << c.prefix;
            // Read without the guard: the run around the match.
            const ResultOf<int, StorageFailure> again = model.showMatch(prefix);
            ASSERT_TRUE(again) << c.prefix;
            ASSERT_EQ(again.value() >= 0, c.match != nullptr) << c.prefix;
            if (c.match) {
                EXPECT_EQ(name(model, again.value()), QString::fromLatin1(c.match)) << c.prefix;
            }
            continue;
        }
        ASSERT_TRUE(found) << c.prefix;
        ASSERT_EQ(found.value() >= 0, c.match != nullptr) << c.prefix;
        if (c.match) {
            EXPECT_EQ(name(model, found.value()), QString::fromLatin1(c.match)) << c.prefix;
        }
    }

    // A patient another workstation registers before the match shown is the next search's match.
    const ResultOf<int, StorageFailure> shown = model.showMatch(QStringLiteral("Ana"));
    ASSERT_TRUE(shown);
    ASSERT_EQ(name(model, shown.value()), QStringLiteral("Ana 000"));
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO \"Cadastro\" (\"Nome\") VALUES (?)"),
                          {QStringLiteral("Ana  nova")})
                    .ok);
    const ResultOf<int, StorageFailure> added = model.showMatch(QStringLiteral("Ana"));
    ASSERT_TRUE(added);
    ASSERT_GE(added.value(), 0);
    EXPECT_EQ(name(model, added.value()), QStringLiteral("Ana  nova"));
}

TEST_P(RegistryListModelsTest, RowsAreFetchedForwardAndBackFromTheRunAroundARow)
{
    const std::vector<qint64> keys = addPatients("P ", 120);
    PatientListModel model(*m_store, kNames);
    // Around the 60th: ten before it, it, and a page after it.
    const RowKey at{QStringLiteral("P 060"), keys[60]};
    const ResultOf<int, StorageFailure> current = model.reloadAround(at);
    ASSERT_TRUE(current);
    EXPECT_EQ(current.value(), PatientListModel::kBefore);
    EXPECT_EQ(name(model, 0), QStringLiteral("P 050"));
    EXPECT_EQ(model.rowCount(), PatientListModel::kBefore + PatientListModel::kPage + 1);
    EXPECT_EQ(model.indexOf(keys[60]), current.value());

    int earlier = 0;
    while (const int added = model.fetchEarlier())
        earlier += added;
    EXPECT_EQ(earlier, 50);
    while (model.canFetchMore({}))
        model.fetchMore({});
    ASSERT_EQ(model.rowCount(), 120);
    for (int i = 0; i < 120; ++i)
        ASSERT_EQ(model.row(i)->id.value, keys[std::size_t(i)]) << i;
    // A row deleted meanwhile: the run around where it stood, without it.
    ASSERT_TRUE(
        db().exec(QStringLiteral("DELETE FROM \"Cadastro\" WHERE \"idPaciente\" = ?"), {keys[60]}).ok);
    const ResultOf<int, StorageFailure> gone = model.reloadAround(at);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone.value(), -1);
    EXPECT_EQ(name(model, PatientListModel::kBefore), QStringLiteral("P 061"));
    // A failure shows nothing and says so.
    m_failing->failOn = QStringLiteral("SELECT");
    EXPECT_FALSE(model.reloadAround(at));
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_P(RegistryListModelsTest, TheExamsFollowThePatientInNumberOrder)
{
    const std::vector<qint64> p = addPatients("P ", 2);
    const qint64 second = addExam(p[0], QStringLiteral("202400002"));
    const qint64 first = addExam(p[0], QStringLiteral("202400001"));
    const qint64 other = addExam(p[1], QStringLiteral("202400003"));
    ExamListModel model(*m_store, kNumbers);
    EXPECT_EQ(model.showExamsOf(domain::PatientId{p[0]}).value(), -1);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.row(0)->id.value, first);
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("202400002"));
    EXPECT_EQ(model.showExamsOf(domain::PatientId{p[0]}, RowKey{QStringLiteral("202400002"), second}).value(),
              1);
    EXPECT_EQ(model.showExamsOf(domain::PatientId{p[1]}).value(), -1);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.row(0)->id.value, other);
    EXPECT_EQ(model.showExamsOf(std::nullopt).value(), -1);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_P(RegistryListModelsTest, TheUsersAreSearchedByTheBeginningOfTheName)
{
    UserRecords users(db());
    for (const char* n : {"Dra. Ana", "Dr. Beto", "Carla"}) {
        domain::User u;
        u.name = QString::fromLatin1(n);
        u.login = QString::fromLatin1(n).toLower().remove(QLatin1Char(' '));
        ASSERT_TRUE(users.saveUser(u));
    }
    UserListModel model(users, kUserNames);
    ASSERT_TRUE(model.reloadAround(std::nullopt));
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Carla"));
    const ResultOf<int, StorageFailure> found = model.showMatch(QStringLiteral("Dra"));
    ASSERT_TRUE(found);
    EXPECT_EQ(model.row(found.value())->name, QStringLiteral("Dra. Ana"));
    EXPECT_EQ(model.showMatch(QStringLiteral("E")).value(), -1);
}

TEST_P(RegistryListModelsTest, AGridShowsARunOfRowsAroundTheCurrentOneAndGrowsAtBothEnds)
{
    // Thirty patients stored out of order.
    std::vector<qint64> keys(30);
    for (int i = 0; i < 30; ++i) {
        const int n = (i * 7) % 30;
        const SqlResult r = db().exec(
            QStringLiteral(
                "INSERT INTO \"Cadastro\" (\"Nome\", \"Sexo\") VALUES (?, ?) RETURNING \"idPaciente\""),
            {QStringLiteral("P%1").arg(n, 2, 10, QLatin1Char('0')), QStringLiteral("Fem.")});
        ASSERT_TRUE(r.ok && !r.rows.isEmpty()) << db().lastError().toStdString();
        keys[std::size_t(n)] = r.rows.first().value(0).toLongLong();
    }
    const ListColumn<PatientRow> columns[] = {
        {"Nome", [](const PatientRow& r) { return r.name; }, 320},
        {"Sexo", [](const PatientRow& r) { return r.sex; }, kViewWidth}};
    PatientListModel model(*m_store, columns);
    const ResultOf<int, StorageFailure> current = model.reloadAround(RowKey{QStringLiteral("P12"), keys[12]});
    ASSERT_TRUE(current);
    EXPECT_EQ(current.value(), PatientListModel::kBefore);
    EXPECT_EQ(name(model, 0), QStringLiteral("P02"));
    EXPECT_EQ(model.index(current.value(), 1).data().toString(), QStringLiteral("Fem."));
    EXPECT_EQ(model.rowCount(), 28);
    EXPECT_FALSE(model.canFetchMore({}));

    // A search that lands within the run reads no page (only where the match stands).
    m_failing->failOn = QStringLiteral("SELECT \"Nome\", \"Sexo\"");
    const ResultOf<int, StorageFailure> within = model.showMatch(QStringLiteral("P15"));
    EXPECT_FALSE(m_failing->failOn.isEmpty());
    m_failing->failOn.clear();
    ASSERT_TRUE(within);
    EXPECT_EQ(name(model, within.value()), QStringLiteral("P15"));
    EXPECT_EQ(model.fetchEarlier(), 2);
    EXPECT_EQ(model.fetchEarlier(), 0);
    EXPECT_EQ(name(model, 0), QStringLiteral("P00"));
    EXPECT_EQ(model.rowCount(), 30);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(model.row(i)->id.value, keys[std::size_t(i)]) << i;
}

TEST_P(RegistryListModelsTest, EqualNamesAndMissingNamesKeepTheTablesOrder)
{
    // Patients without a name sort first on one engine and last on the other; either way the grid
    // shows every row once, in the table's order, from wherever it starts.
    for (const char* n : {"Bia", "", "Ana", "Bia", "", "Caio", "Bia"}) {
        const QString text = QString::fromLatin1(n);
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO \"Cadastro\" (\"Nome\") VALUES (?)"),
                              {text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text)})
                        .ok);
    }
    const auto all = m_store->findPatients(QString(), PageRequest{std::nullopt, true, false, 100});
    ASSERT_TRUE(all);
    const std::vector<PatientRow>& order = all.value().rows;
    ASSERT_EQ(order.size(), 7u);
    PatientListModel model(*m_store, kNames);
    for (std::size_t start = 0; start < order.size(); ++start) {
        const ResultOf<int, StorageFailure> current = model.reloadAround(order[start].key);
        ASSERT_TRUE(current);
        int before = 0;
        while (const int added = model.fetchEarlier())
            before += added;
        while (model.canFetchMore({}))
            model.fetchMore({});
        ASSERT_EQ(model.rowCount(), int(order.size())) << start;
        for (std::size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(model.row(int(i))->id, order[i].id) << start << " " << i;
        EXPECT_EQ(current.value() + before, int(start));
    }
}

TEST_P(RegistryListModelsTest, ADetailGridShowsOnlyTheCurrentPatientsExams)
{
    const std::vector<qint64> p = addPatients("P ", 2);
    for (const char* number : {"202400003", "202400001", "202400002"})
        addExam(p[0], QString::fromLatin1(number));
    const ListColumn<ExamRow> columns[] = {
        {"Nro Exame", [](const ExamRow& r) { return r.number; }, kTitleWidth},
        {"Registrado em:",
         [](const ExamRow& r) { return r.collectionDate.toString(QStringLiteral("dd/MM/yyyy")); },
         kTitleWidth}};
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE \"Paciente\" SET \"DataColeta\" = ?"),
                          {QStringLiteral("2024-03-05")})
                    .ok);
    ExamListModel exams(*m_store, columns);
    ASSERT_TRUE(exams.showExamsOf(domain::PatientId{p[0]}));
    ASSERT_EQ(exams.rowCount(), 3);
    EXPECT_EQ(exams.index(0, 0).data().toString(), QStringLiteral("202400001"));
    EXPECT_EQ(exams.index(2, 0).data().toString(), QStringLiteral("202400003"));
    EXPECT_EQ(exams.index(0, 1).data().toString(), QStringLiteral("05/03/2024"));
    ASSERT_TRUE(exams.showExamsOf(domain::PatientId{p[1]}));
    EXPECT_EQ(exams.rowCount(), 0);
    // Without a patient the grid shows nothing.
    ASSERT_TRUE(exams.showExamsOf(std::nullopt));
    EXPECT_EQ(exams.rowCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, RegistryListModelsTest,
                         testing::Values(TestEngine::Sqlite, TestEngine::Postgres), engineName);

} // namespace
} // namespace quorvex
