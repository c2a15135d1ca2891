#include "export/exportfailure.h"

#include <QDir>

namespace quorvex {

QString exportFailureText(const Result<ExportFailure>& failure, const QString& path)
{
    const QString file = QDir::toNativeSeparators(path);
    switch (failure.reason()) {
    case ExportFailure::NoRecording:
        return QStringLiteral("O exame não tem registro de ECG para exportar.");
    case ExportFailure::UnknownGain:
        return QStringLiteral("O ganho do registro (%1) é desconhecido: o exame não pode ser exportado.")
            .arg(failure.detail());
    case ExportFailure::Encoding:
        return QStringLiteral("Não foi possível gerar o arquivo %1: %2").arg(file, failure.detail());
    case ExportFailure::CannotWrite:
        break;
    }
    return QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(file, failure.detail());
}

} // namespace quorvex
