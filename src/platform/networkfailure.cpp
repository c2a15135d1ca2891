#include "platform/networkfailure.h"

namespace quorvex {

QString networkFailureText(const Result<NetworkFailure>& failure, const DicomPeer& peer)
{
    const QString server = QStringLiteral("%1:%2").arg(peer.host).arg(peer.port);
    const QString detail = failure.detail();
    switch (failure.reason()) {
    case NetworkFailure::InvalidSettings:
        return QStringLiteral("A configuração do servidor DICOM está incompleta ou inválida: %1.")
            .arg(detail);
    case NetworkFailure::HostNotFound:
        return QStringLiteral("O servidor \"%1\" não foi encontrado na rede (%2).").arg(peer.host, detail);
    case NetworkFailure::ConnectionRefused:
        return QStringLiteral("Nenhum servidor DICOM responde em %1 (%2). Verifique se o servidor está "
                              "ligado e se o endereço e a porta estão corretos.")
            .arg(server, detail);
    case NetworkFailure::Timeout:
        return QStringLiteral("O servidor %1 não respondeu em %2 s (%3).")
            .arg(server)
            .arg(peer.timeoutSeconds)
            .arg(detail);
    case NetworkFailure::CalledAeTitleRejected:
        return QStringLiteral(
                   "O servidor %1 recusou a conexão: não reconhece o título AE \"%2\". Verifique o "
                   "título AE do servidor na configuração.")
            .arg(server, peer.calledAeTitle);
    case NetworkFailure::CallingAeTitleRejected:
        return QStringLiteral("O servidor %1 recusou a conexão: não reconhece o título AE desta estação "
                              "\"%2\". Peça ao administrador do servidor que o cadastre.")
            .arg(server, peer.callingAeTitle);
    case NetworkFailure::AssociationRejected:
        return QStringLiteral("O servidor %1 recusou a conexão (%2).").arg(server, detail);
    case NetworkFailure::ServiceNotAccepted:
        return QStringLiteral("O servidor %1 não aceita este serviço ou tipo de objeto (%2).")
            .arg(server, detail);
    case NetworkFailure::PeerFailure:
        return QStringLiteral("O servidor %1 respondeu com falha: %2.").arg(server, detail);
    case NetworkFailure::ConnectionLost:
        return QStringLiteral("A conexão com o servidor %1 foi interrompida (%2).").arg(server, detail);
    case NetworkFailure::BadResponse:
        return QStringLiteral("O servidor %1 enviou uma resposta inválida (%2).").arg(server, detail);
    case NetworkFailure::BadObject:
        break;
    }
    return QStringLiteral("O objeto DICOM a enviar está danificado (%1).").arg(detail);
}

} // namespace quorvex
