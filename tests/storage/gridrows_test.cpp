/*
 * Tests GridRows, which reads a run of rows from a DataTable around its current row, against both
 * SQLite and PostgreSQL through DatabaseFixture. Each test inserts patients with raw SQL, sorts
 * and opens the table, and places its current row. It then builds a GridRows over chosen columns
 * and checks how reload, followCurrent, extend, mayExtend and select keep the run, its current
 * index and the table's position in step. The last test does the same over the exam table, whose
 * rows depend on the current patient.
 */
#include "databasefixture.h"
#include "storage/gridrows.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

class GridRowsTest : public DatabaseFixture
{
protected:
    // The base SetUp may skip the test, for an engine that is not available, or may fail;
    // returning first keeps openModule from running on a fixture that is not ready, and the ASSERT
    // ends the test if no module opens.
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_module = openModule();
        ASSERT_TRUE(m_module);
    }
    // Patients inserted out of name order; some names twice.
    void addPatients(const QStringList& names)
    {
        for (const QString& name : names) {
            // An empty name stands for a patient without one: it is bound as a null of string
            // type, so the column holds NULL rather than a text.
            const QVariant value = name.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(name);
            ASSERT_TRUE(
                m_module->database()
                    .exec(QStringLiteral("INSERT INTO \"Cadastro\" (\"Nome\", \"Sexo\") VALUES (?, ?)"),
                          {value, QStringLiteral("Fem.")})
                    .ok);
        }
    }
    // Collects the first column's text of each row, so a test can compare the run's order by name
    // alone.
    static QStringList names(const GridRows& rows)
    {
        QStringList out;
        for (const DataTable::GridRow& r : rows.rows())
            out.append(r.texts.value(0));
        return out;
    }

    std::unique_ptr<DataModule> m_module;
};

TEST_P(GridRowsTest, AGridShowsARunOfRowsAroundTheCurrentOneAndGrowsAtBothEnds)
{
    QStringList all;
    for (int i = 0; i < 30; ++i)
        all.append(QStringLiteral("P%1").arg((i * 7) % 30, 2, 10, QLatin1Char('0')));
    addPatients(all);
    DataTable& patients = m_module->TPaciente();
    ASSERT_TRUE(patients.setSortField(QStringLiteral("Nome")));
    ASSERT_TRUE(patients.open());
    ASSERT_EQ(patients.locateBeginsWith(QStringLiteral("Nome"), QStringLiteral("P12")),
              DataTable::Lookup::Found);

    GridRows rows(patients, {QStringLiteral("Nome"), QStringLiteral("Sexo")});
    // Asks for 3 rows before the current P12 and 4 after it: P09 to P11, then P12, then P13 to
    // P16. That is 8 rows, with the current one at index 3.
    ASSERT_TRUE(rows.reload(3, 4));
    EXPECT_EQ(names(rows), QStringList({"P09", "P10", "P11", "P12", "P13", "P14", "P15", "P16"}));
    EXPECT_EQ(rows.currentIndex(), 3);
    EXPECT_EQ(rows.rows()[3].texts.value(1), QStringLiteral("Fem."));
    EXPECT_TRUE(rows.mayExtend(true));
    EXPECT_TRUE(rows.mayExtend(false));

    // A search that moves within the run is followed without a read; outside it, it is not.
    ASSERT_EQ(patients.locateBeginsWith(QStringLiteral("Nome"), QStringLiteral("P15")),
              DataTable::Lookup::Found);
    // P15 lies inside the run at index 6, so the run follows it without rereading.
    EXPECT_TRUE(rows.followCurrent());
    EXPECT_EQ(rows.currentIndex(), 6);
    ASSERT_EQ(patients.locateBeginsWith(QStringLiteral("Nome"), QStringLiteral("P2")),
              DataTable::Lookup::Found);
    // The first name beginning with P2 is P20, which is outside P09..P16, so followCurrent returns
    // false and the run has no current row.
    EXPECT_FALSE(rows.followCurrent());
    EXPECT_EQ(rows.currentIndex(), -1);
    ASSERT_EQ(patients.locateBeginsWith(QStringLiteral("Nome"), QStringLiteral("P12")),
              DataTable::Lookup::Found);
    EXPECT_TRUE(rows.followCurrent());

    // Adds 5 rows before the run: P04 to P08. The front becomes P04 and P12 moves from index 3 to
    // 8.
    EXPECT_EQ(rows.extend(false, 5), 5);
    EXPECT_EQ(names(rows).front(), QStringLiteral("P04"));
    EXPECT_EQ(rows.currentIndex(), 8);
    // Only P00 to P03 remain before the run, so 4 rows come back although 10 were asked for, and
    // the start is then reached.
    EXPECT_EQ(rows.extend(false, 10), 4);
    EXPECT_FALSE(rows.mayExtend(false));
    // P17 to P29 remain after P16, which is 13 rows. The run then holds all 30 rows in sorted
    // order.
    EXPECT_EQ(rows.extend(true, 100), 13);
    EXPECT_FALSE(rows.mayExtend(true));
    QStringList sorted = all;
    sorted.sort();
    EXPECT_EQ(names(rows), sorted);

    // A click makes the row current.
    ASSERT_TRUE(rows.select(20));
    EXPECT_EQ(patients.text(QStringLiteral("Nome")), QStringLiteral("P20"));
    EXPECT_EQ(rows.currentIndex(), 20);
}

// The run must match the table's own order even where names are equal or missing. That order is
// read first, then rebuilt by a grid started from every row in turn.
TEST_P(GridRowsTest, EqualNamesAndMissingNamesKeepTheTablesOrder)
{
    // Patients without a name sort first on one engine and last on the other; either way the grid
    // shows every row once, in the table's order, from wherever it starts.
    addPatients({QStringLiteral("Bia"), QString(), QStringLiteral("Ana"), QStringLiteral("Bia"), QString(),
                 QStringLiteral("Caio"), QStringLiteral("Bia")});
    DataTable& patients = m_module->TPaciente();
    ASSERT_TRUE(patients.setSortField(QStringLiteral("Nome")));
    ASSERT_TRUE(patients.open());
    QStringList order;
    std::vector<qint64> keys;
    // Walks the table by asking gridRows for one row after the current position and moving to its
    // key. The walk stops when no row comes back. This gives the reference names and keys in the
    // engine's own order, wherever it puts NULLs.
    for (bool more = patients.first(); more;) {
        order.append(patients.text(QStringLiteral("Nome")));
        keys.push_back(patients.currentKey());
        std::vector<DataTable::GridRow> next;
        ASSERT_TRUE(
            patients.gridRows({QStringLiteral("Nome")}, patients.currentPosition(false), true, 1, next));
        more = !next.empty() && patients.moveToKey(next.front().key) == DataTable::Lookup::Found;
    }
    // Seven patients were inserted, so the walk must visit each once.
    ASSERT_EQ(order.size(), 7);

    // For each start row, a grid of one row on each side grows by 2 at a time toward both ends
    // until neither end can grow. It must hold the reference keys in order, with the current row
    // at the start's position.
    for (std::size_t start = 0; start < keys.size(); ++start) {
        ASSERT_EQ(patients.moveToKey(keys[start]), DataTable::Lookup::Found);
        GridRows rows(patients, {QStringLiteral("Nome")});
        ASSERT_TRUE(rows.reload(1, 1));
        while (rows.mayExtend(false))
            ASSERT_GT(rows.extend(false, 2), -1);
        while (rows.mayExtend(true))
            ASSERT_GT(rows.extend(true, 2), -1);
        EXPECT_EQ(names(rows), order) << start;
        ASSERT_EQ(rows.rows().size(), keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ(rows.rows()[i].key, keys[i]) << start << " " << i;
        EXPECT_EQ(rows.currentIndex(), int(start));
    }
}

// The exam table shows only the rows of the current patient. A patient with no exams, and a closed
// exam table, give an empty grid.
TEST_P(GridRowsTest, ADetailGridShowsOnlyTheCurrentPatientsExams)
{
    addPatients({QStringLiteral("Ana"), QStringLiteral("Bia")});
    DataTable& patients = m_module->TPaciente();
    ASSERT_TRUE(patients.setSortField(QStringLiteral("Nome")));
    ASSERT_TRUE(patients.open());
    // Right after open, the current row is the first one by name, Ana, so the exams below belong
    // to her.
    const qint64 ana = patients.currentKey();
    // Exam numbers are inserted out of order; the grid below shows them ascending.
    for (const char* number : {"202400003", "202400001", "202400002"})
        ASSERT_TRUE(
            m_module->database()
                .exec(QStringLiteral("INSERT INTO \"Paciente\" (\"idPaciente\", \"Exame\", \"DataColeta\") "
                                     "VALUES (?, ?, ?)"),
                      {ana, QString::fromLatin1(number), QStringLiteral("2024-03-05")})
                .ok);
    GridRows exams(m_module->TExames(), {QStringLiteral("Exame"), QStringLiteral("DataColeta")});
    ASSERT_TRUE(exams.reload(10, 40));
    EXPECT_EQ(names(exams), QStringList({"202400001", "202400002", "202400003"}));
    // The date column is shown as day/month/year text, not in the ISO form it was inserted with.
    EXPECT_EQ(exams.rows()[0].texts.value(1), QStringLiteral("05/03/2024"));
    EXPECT_EQ(exams.currentIndex(), 0);

    // Bia has no exams, so reloading gives no rows and no current index.
    ASSERT_EQ(patients.locate(QStringLiteral("Nome"), QStringLiteral("Bia")), DataTable::Lookup::Found);
    ASSERT_TRUE(exams.reload(10, 40));
    EXPECT_TRUE(exams.rows().empty());
    EXPECT_EQ(exams.currentIndex(), -1);

    // A closed table shows nothing.
    m_module->TExames().close();
    // Reloading over a closed table still succeeds, and it yields no rows.
    ASSERT_TRUE(exams.reload(10, 40));
    EXPECT_TRUE(exams.rows().empty());
}

// Every test runs once per engine, with the test name taken from engineName.
INSTANTIATE_TEST_SUITE_P(Engines, GridRowsTest, testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         engineName);

} // namespace
} // namespace quorvex
