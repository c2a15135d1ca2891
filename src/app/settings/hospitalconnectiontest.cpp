#include "app/settings/hospitalconnectiontest.h"

#include "platform/dicomnetworkrunner.h"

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
    // Dropped when this object is gone before the answer; the runner outlives it.
    m_runner.echo(peer).then(this, [this, server, peer](const Result<NetworkFailure>& result) {
        m_running = false;
        Q_EMIT runningChanged(false);
        Q_EMIT finished({server, peer, result});
    });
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
