// The network's calls run on a worker thread: the caller goes on at once and gets each result on
// its own thread, in order.
#include "fakes/fakedicomnetwork.h"
#include "platform/dicomnetworkrunner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace quorvex {
namespace {

class NetworkRunner : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "dicomnetworkrunner_test";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }

    // Runs the caller's event loop until `done` or five seconds have passed.
    template <typename Done>
    static bool waitFor(Done done)
    {
        QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    std::shared_ptr<FakeDicomNetwork> m_network = std::make_shared<FakeDicomNetwork>();
    DicomPeer m_peer{QStringLiteral("pacs"), 104, QStringLiteral("PACS"), QStringLiteral("QUORVEX"), 5};
};

TEST_F(NetworkRunner, TheCallerGoesOnWhileTheNetworkWaitsAndGetsTheResultOnItsThread)
{
    // hold keeps the fake's next call from returning until release, so the test can look at the
    // runner while a call is stuck on the worker.
    m_network->hold();
    m_network->echoAnswer = {NetworkFailure::Timeout, QStringLiteral("C-ECHO")};
    DicomNetworkRunner runner(m_network);
    // The continuation below is tied to this object, so it runs on the thread that owns it, which
    // is the test thread.
    QObject window;

    QThread* resultThread = nullptr;
    std::optional<Result<NetworkFailure>> result;
    QFuture<Result<NetworkFailure>> echo = runner.echo(m_peer);
    // The continuation is queued to the window's thread and only runs while waitFor pumps events,
    // so result stays empty until then and is captured by reference to be read afterwards.
    echo.then(&window, [&](const Result<NetworkFailure>& r) {
        resultThread = QThread::currentThread();
        result = r;
    });
    // The call is under way on the worker, held there, and the caller is free.
    ASSERT_TRUE(waitFor([&] { return m_network->calls().size() == 1; }));
    EXPECT_FALSE(echo.isFinished());
    EXPECT_FALSE(result.has_value());

    // The held echo now returns the preset Timeout answer.
    m_network->release();
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    // The result arrived on the caller's thread, not on the worker's.
    EXPECT_EQ(resultThread, QThread::currentThread());
    EXPECT_EQ(result->reason(), NetworkFailure::Timeout);
    EXPECT_EQ(m_network->calls().front().peer.host, QStringLiteral("pacs"));
}

// Only the last call is waited for; since calls run in order, store and find must already be
// finished then, and the assertion after the wait checks exactly that.
TEST_F(NetworkRunner, CallsRunOneAfterAnotherInTheOrderAsked)
{
    ScheduledProcedure order;
    order.accessionNumber = QStringLiteral("ACC1");
    m_network->worklist = {order};
    DicomNetworkRunner runner(m_network);
    auto store = runner.store(m_peer, {QByteArray("first"), QByteArray("second")});
    auto find =
        runner.findWorklist(m_peer, WorklistQuery::forDay(QStringLiteral("QUORVEX"), QDate(2025, 3, 4)));
    auto echo = runner.echo(m_peer);
    ASSERT_TRUE(waitFor([&] { return echo.isFinished(); }));
    ASSERT_TRUE(store.isFinished() && find.isFinished());
    EXPECT_TRUE(store.result().ok());
    ASSERT_TRUE(find.result().ok());
    EXPECT_EQ(find.result().value().front().accessionNumber, QStringLiteral("ACC1"));

    const auto calls = m_network->calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, FakeDicomNetwork::Call::Kind::Store);
    EXPECT_EQ(calls[0].files.size(), 2u);
    EXPECT_EQ(calls[1].kind, FakeDicomNetwork::Call::Kind::FindWorklist);
    EXPECT_EQ(calls[1].query.from, QDate(2025, 3, 4));
    EXPECT_EQ(calls[2].kind, FakeDicomNetwork::Call::Kind::Echo);
}

// The runner is destroyed inside the block while the first echo is still held, so its destructor
// must finish that call; the second is expected cancelled and never passed to the network, which
// leaves one recorded call.
TEST_F(NetworkRunner, ClosingWaitsForTheCallUnderWayAndDropsTheOthers)
{
    m_network->hold();
    QFuture<Result<NetworkFailure>> first, second;
    std::thread network;
    {
        DicomNetworkRunner runner(m_network);
        first = runner.echo(m_peer);
        second = runner.echo(m_peer);
        ASSERT_TRUE(waitFor([&] { return m_network->calls().size() == 1; }));
        // The answer comes while the runner is being destroyed.
        network = std::thread([this] {
            QThread::msleep(200);
            m_network->release(2);
        });
    }
    // Joined before the checks so that the release has finished.
    network.join();
    EXPECT_TRUE(first.isFinished());
    EXPECT_EQ(first.resultCount(), 1);
    EXPECT_TRUE(second.isCanceled());
    EXPECT_EQ(m_network->calls().size(), 1u);
}

} // namespace
} // namespace quorvex
