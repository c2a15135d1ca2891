#include "acquisition/integrityreport.h"

namespace quorvex {

QString IntegrityReport::notice() const
{
    QString gaps;
    if (recordingHasGaps) {
        gaps = counts.bytesLost == 0
                   ? QStringLiteral("Registro com falhas")
                   : QStringLiteral("Registro com falhas: %1 bytes perdidos").arg(counts.bytesLost);
    }
    if (!onlyLastSecondsKept)
        return gaps;
    const QString kept = QStringLiteral("Registro: últimos 8,3 s");
    return gaps.isEmpty() ? kept : kept + QStringLiteral(" - ") + gaps;
}

} // namespace quorvex
