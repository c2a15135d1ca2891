#include "platform/dicomnetworkrunner.h"

#include <QPromise>

namespace quorvex {

DicomNetworkRunner::DicomNetworkRunner(std::shared_ptr<DicomNetwork> network, QObject* parent)
    : QObject(parent), m_network(std::move(network))
{
    m_pool.setMaxThreadCount(1);
    m_pool.setObjectName(QStringLiteral("DicomNetworkRunner"));
}

DicomNetworkRunner::~DicomNetworkRunner()
{
    // Calls not yet started are dropped: their futures end cancelled, with no result.
    m_pool.clear();
    m_pool.waitForDone();
}

template <typename T, typename Call>
QFuture<T> DicomNetworkRunner::run(Call call)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    m_pool.start([promise, network = m_network, call = std::move(call)]() mutable {
        promise->addResult(call(*network));
        promise->finish();
    });
    return future;
}

QFuture<Result<NetworkFailure>> DicomNetworkRunner::echo(const DicomPeer& peer)
{
    return run<Result<NetworkFailure>>([peer](DicomNetwork& network) { return network.echo(peer); });
}

QFuture<Result<NetworkFailure>> DicomNetworkRunner::store(const DicomPeer& peer,
                                                          std::vector<QByteArray> files)
{
    return run<Result<NetworkFailure>>(
        [peer, files = std::move(files)](DicomNetwork& network) { return network.store(peer, files); });
}

QFuture<WorklistAnswer> DicomNetworkRunner::findWorklist(const DicomPeer& peer, const WorklistQuery& query)
{
    return run<WorklistAnswer>(
        [peer, query](DicomNetwork& network) { return network.findWorklist(peer, query); });
}

} // namespace quorvex
