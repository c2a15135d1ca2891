#include "delineation/delineationfailure.h"

namespace quorvex {

QString delineationMessage(const Result<DelineationFailure>& failed)
{
    switch (failed.reason()) {
    case DelineationFailure::TooShort:
        return QStringLiteral("Medição automática: o registro é curto demais (menos de um segundo).");
    case DelineationFailure::NoSignal:
        return QStringLiteral("Medição automática: nenhuma derivação tem sinal utilizável "
                              "(linha reta, eletrodo solto ou sinal saturado).");
    case DelineationFailure::NoBeat:
        return QStringLiteral("Medição automática: nenhum batimento foi encontrado no registro.");
    case DelineationFailure::TooFewBeats:
        return QStringLiteral("Medição automática: são necessários três batimentos seguidos nos oito "
                              "segundos do traçado de medição.");
    case DelineationFailure::RecordingGap:
        return QStringLiteral("Medição automática: parte do sinal do aparelho se perdeu durante o registro; "
                              "registre o ECG novamente.");
    }
    return {};
}

} // namespace quorvex
