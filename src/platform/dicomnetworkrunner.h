#pragma once

#include "platform/dicomnetwork.h"

#include <QFuture>
#include <QObject>
#include <QThreadPool>

#include <memory>
#include <vector>

namespace quorvex {

using WorklistAnswer = ResultOf<std::vector<ScheduledProcedure>, NetworkFailure>;

// Runs the calls of a DicomNetwork on a worker thread of its own, one after another in the order
// they were asked for, so that the window's thread never waits on the network. Each call returns
// at once with a future; a window takes the answer on its own thread through a QFutureWatcher it
// owns, so that an answer arriving after the window is gone is dropped with the watcher. (Qt 6.4's
// `future.then(context, ...)` asserts when the context is destroyed first: not used here.) The
// runner's destructor waits for the call under way, which the peer's timeout bounds, and drops the
// ones not yet started.
class DicomNetworkRunner : public QObject
{
    Q_OBJECT

public:
    explicit DicomNetworkRunner(std::shared_ptr<DicomNetwork> network, QObject* parent = nullptr);
    ~DicomNetworkRunner() override;

    QFuture<Result<NetworkFailure>> echo(const DicomPeer& peer);
    QFuture<Result<NetworkFailure>> store(const DicomPeer& peer, std::vector<QByteArray> files);
    QFuture<WorklistAnswer> findWorklist(const DicomPeer& peer, const WorklistQuery& query);

private:
    template <typename T, typename Call>
    QFuture<T> run(Call call);

    std::shared_ptr<DicomNetwork> m_network;
    QThreadPool m_pool;
};

} // namespace quorvex
