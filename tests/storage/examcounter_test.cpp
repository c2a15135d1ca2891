#include "databasefixture.h"
#include "platform/database.h"
#include "storage/databaseschema.h"
#include "storage/examcounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace quorvex {
namespace {

class ExamCounterTest : public DatabaseFixture
{
protected:
    int stored(Database& db)
    {
        const SqlResult r = db.exec(QStringLiteral("SELECT \"Ultimo\" FROM \"ContadorExames\""));
        return r.ok && r.rows.size() == 1 ? r.rows.first().value(0).toInt() : -1;
    }
};

// The embedded database belongs to one workstation: its settings count; a shared server counts
// for every workstation and never goes below what a workstation already gave.
TEST_P(ExamCounterTest, TheServerGivesTheNumbersTheEmbeddedFileLeavesThemToTheSettings)
{
    auto m = openModule();
    ASSERT_TRUE(m);
    Database& db = m->database();
    const bool server = GetParam() == TestEngine::Postgres;
    EXPECT_EQ(ExamCounter::givenBy(db), server);
    const ResultOf<int, StorageFailure> first = ExamCounter::next(db, 41);
    ASSERT_TRUE(first) << storageMessage(first).toStdString();
    EXPECT_EQ(first.value(), 42);
    // Another workstation whose settings are behind.
    const ResultOf<int, StorageFailure> second = ExamCounter::next(db, 3);
    ASSERT_TRUE(second);
    EXPECT_EQ(second.value(), server ? 43 : 4);
    EXPECT_EQ(stored(db), server ? 43 : 0);
}

TEST_P(ExamCounterTest, ADatabaseOfTheEarlierSchemaGetsTheCounter)
{
    {
        auto m = openModule();
        ASSERT_TRUE(m);
        Database& db = m->database();
        ASSERT_TRUE(db.exec(QStringLiteral("DROP TABLE \"ContadorExames\"")).ok);
        ASSERT_TRUE(db.exec(QStringLiteral("DROP TABLE \"TentativasLogin\"")).ok);
        ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM \"SchemaVersion\" WHERE \"Versao\" >= ?"), {2}).ok);
        ASSERT_EQ(DatabaseSchema::storedVersion(db), 1);
    }
    auto m = openModule();
    ASSERT_TRUE(m);
    EXPECT_EQ(DatabaseSchema::storedVersion(m->database()), DatabaseSchema::kVersion);
    EXPECT_EQ(stored(m->database()), 0);
}

// The server's counter, on the server only: the embedded file leaves the numbers to the settings.
class ServerExamCounterTest : public ExamCounterTest
{};

TEST_P(ServerExamCounterTest, AMissingCounterIsAFailureNotANumber)
{
    auto m = openModule();
    ASSERT_TRUE(m);
    ASSERT_TRUE(m->database().exec(QStringLiteral("DELETE FROM \"ContadorExames\"")).ok);
    const ResultOf<int, StorageFailure> next = ExamCounter::next(m->database(), 7);
    ASSERT_FALSE(next);
    EXPECT_EQ(next.reason(), StorageFailure::ExamCounter);
}

// Workstations starting new exams at the same moment never get the same number.
TEST_P(ServerExamCounterTest, WorkstationsTakingNumbersAtOnceGetDifferentOnes)
{
    auto m = openModule();
    ASSERT_TRUE(m);
    constexpr int kWorkstations = 8;
    constexpr int kExams = 25;
    std::latch start(kWorkstations);
    std::mutex mutex;
    std::vector<int> given;
    QStringList failures;
    std::vector<std::thread> workstations;
    for (int w = 0; w < kWorkstations; ++w) {
        workstations.emplace_back([&, w] {
            QString message;
            auto module = openDataModule(m_settings, &message);
            start.arrive_and_wait();
            int last = w; // each workstation's settings counter
            for (int i = 0; i < kExams && module; ++i) {
                const ResultOf<int, StorageFailure> next = ExamCounter::next(module->database(), last);
                const std::lock_guard lock(mutex);
                if (!next) {
                    failures.append(storageMessage(next));
                    return;
                }
                EXPECT_GT(next.value(), last);
                last = next.value();
                given.push_back(last);
            }
            if (!module) {
                const std::lock_guard lock(mutex);
                failures.append(message);
            }
        });
    }
    for (std::thread& t : workstations)
        t.join();
    ASSERT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(given.size(), std::size_t(kWorkstations * kExams));
    EXPECT_EQ(std::set<int>(given.begin(), given.end()).size(), given.size());
    EXPECT_EQ(*std::max_element(given.begin(), given.end()), stored(m->database()));
}

INSTANTIATE_TEST_SUITE_P(Engines, ExamCounterTest, testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         engineName);
INSTANTIATE_TEST_SUITE_P(Server, ServerExamCounterTest, testing::Values(TestEngine::Postgres), engineName);

} // namespace
} // namespace quorvex
