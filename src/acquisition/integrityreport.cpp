#include "acquisition/integrityreport.h"

namespace quorvex {

QString IntegrityReport::notice() const
{
    if (!recordingHasGaps)
        return {};
    if (counts.bytesLost == 0)
        return QStringLiteral("Registro com falhas");
    return QStringLiteral("Registro com falhas: %1 bytes perdidos").arg(counts.bytesLost);
}

} // namespace quorvex
