/*
 * Builds the refusal message shown when a recording has gaps.
 */
#include "measurement/recordinggaps.h"

namespace quorvex {

QString recordingGapsMessage(const CaptureIntegrity& integrity)
{
    // A zero or negative count fills the placeholder with nothing, so no byte count appears.
    const QString lost =
        integrity.bytesLost > 0 ? QStringLiteral(" (%1 bytes perdidos)").arg(integrity.bytesLost) : QString();
    return QStringLiteral("Registro com falhas: parte do sinal do aparelho se perdeu durante o registro%1.\n"
                          "As medições não podem ser feitas neste registro; registre o ECG novamente.")
        .arg(lost);
}

} // namespace quorvex
