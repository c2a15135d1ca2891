#include "app/settings/hospitalconnectiontest.h"

#include "platform/dicomnetworkrunner.h"

#include <QFutureWatcher>

namespace quorvex {

HospitalConnectionTest::HospitalConnectionTest(DicomNetworkRunner& runner, QObject* parent)
    : QObject(parent), m_runner(runner)
{}

std::optional<InvalidField> HospitalConnectionTest::start(HospitalServer server, const HospitalServers& typed)
{
    if (std::optional<InvalidField> invalid = check(typed, server))
        return invalid;
    if (m_running)
        return std::nullopt;
    DicomPeer peer = typed.peer(server);
    peer.host = peer.host.trimmed();
    peer.calledAeTitle = peer.calledAeTitle.trimmed();
    peer.callingAeTitle = peer.callingAeTitle.trimmed();
    m_running = true;
    Q_EMIT runningChanged(true);
    // The answer comes through a watcher owned by this object, so that it goes nowhere once the
    // window is gone (a continuation given this object as its context asserts on Qt 6.4 when the
    // object is destroyed first).
    auto* watcher = new QFutureWatcher<Result<NetworkFailure>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, server, peer] {
        watcher->deleteLater();
        m_running = false;
        Q_EMIT runningChanged(false);
        const QFuture<Result<NetworkFailure>> answer = watcher->future();
        // A call the runner dropped at its end has no answer.
        Q_EMIT finished({server, peer,
                         answer.resultCount() > 0 ? answer.result()
                                                  : Result<NetworkFailure>(NetworkFailure::ConnectionLost)});
    });
    watcher->setFuture(m_runner.echo(peer));
    return std::nullopt;
}

QString connectionTestRunningText(HospitalServer server, const DicomPeer& peer)
{
    return QStringLiteral("Testando a conexão com %1 %2 (%3:%4)... até %5 s.")
        .arg(server == HospitalServer::Pacs ? QStringLiteral("o PACS")
                                            : QStringLiteral("a lista de trabalho"),
             peer.calledAeTitle, peer.host)
        .arg(peer.port)
        .arg(peer.timeoutSeconds);
}

QString connectionTestText(const ConnectionTestOutcome& outcome)
{
    const QString name = outcome.server == HospitalServer::Pacs ? QStringLiteral("o PACS")
                                                                : QStringLiteral("a lista de trabalho");
    if (outcome.result)
        return QStringLiteral("Conexão com %1 %2 (%3:%4) bem-sucedida: o servidor respondeu.")
            .arg(name, outcome.peer.calledAeTitle, outcome.peer.host)
            .arg(outcome.peer.port);
    return QStringLiteral("Falha na conexão com %1. %2")
        .arg(name, networkFailureText(outcome.result, outcome.peer));
}

} // namespace quorvex
