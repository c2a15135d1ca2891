#include "storage/storagefailure.h"

#include "storage/databaseschema.h"

namespace quorvex {

QString withReason(const char* message, const QString& detail)
{
    const QString text = QString::fromUtf8(message);
    return detail.isEmpty() ? text : text + QLatin1Char('\n') + detail;
}

QString storageMessage(StorageFailure reason, const QString& detail)
{
    switch (reason) {
    case StorageFailure::ExamFileUnreadable:
        return {};
    case StorageFailure::HeaderLength:
        return QStringLiteral("Arquivo com problema , cabeçalho com tamanho inválido");
    case StorageFailure::EcgLength:
        return QStringLiteral("Arquivo com problema , ECG com tamanho inválido");
    case StorageFailure::HeaderChecksum:
        return QStringLiteral("Arquivo com problema , Dados do paciente com CRC inválido");
    case StorageFailure::EcgChecksum:
        return QStringLiteral("Arquivo com problema , ECG com CRC inválido");
    case StorageFailure::HeaderLayout:
        return QStringLiteral("Arquivo com problema , cabeçalho com formato inválido");
    case StorageFailure::ExamFileUnwritable:
        return withReason("Não foi possível gravar o arquivo do exame", detail);
    case StorageFailure::NoPatientName:
        return QStringLiteral("Arquivo sem nome do paciente, exame não importado");
    case StorageFailure::TextTooLong:
        return QStringLiteral("Arquivo com problema , texto maior que o campo: ") + detail;
    case StorageFailure::NoConnection:
        return QStringLiteral("Erro Banco de dados : banco de dados fechado");
    case StorageFailure::NewerSchema:
        return QStringLiteral(
                   "Erro Banco de dados : o banco de dados foi gravado por uma versão mais nova do "
                   "programa (esquema %1; esta versão conhece até o esquema %2). Atualize o programa.")
            .arg(detail)
            .arg(DatabaseSchema::kVersion);
    case StorageFailure::DatabaseError:
        return QStringLiteral("Erro Banco de dados : ") + detail;
    case StorageFailure::ExamTableClosed:
        return QStringLiteral("Erro Banco de dados : tabela de exames fechada");
    case StorageFailure::NoExam:
        return QStringLiteral("Erro Banco de dados : nenhum exame selecionado");
    case StorageFailure::NoEcg:
        return QStringLiteral("Exame não tem eletrocardiograma");
    case StorageFailure::PatientSearch:
        return withReason("Erro Banco de dados : Tabela Busca Paciente", detail);
    case StorageFailure::ExamSearch:
        return withReason("Erro Banco de dados : Tabela Busca Exame", detail);
    case StorageFailure::ExamWrite:
        return withReason("Erro Banco de dados : Tabela Grava Exame", detail);
    case StorageFailure::PatientWrite:
        return withReason("Erro Banco de dados : Tabela Grava Paciente", detail);
    case StorageFailure::PatientRewrite:
        return withReason("Erro Banco de dados : Tabela ReGrava Paciente", detail);
    case StorageFailure::SavedPatientLost:
        return QStringLiteral(
            "Erro Banco de dados : Tabela Grava Paciente\no paciente gravado não foi encontrado");
    case StorageFailure::PatientUndecided:
        return QStringLiteral("Há mais de um paciente com este nome, e nem o CPF nem a data de nascimento "
                              "do exame dizem de qual deles ele é; exame não importado");
    case StorageFailure::ReportWrite:
        return withReason("Erro Banco de dados : Tabela Grava Laudo", detail);
    case StorageFailure::CurveNotSaved:
        return QStringLiteral("Arquivo não salvo de ECG");
    case StorageFailure::NoCurve:
        return QStringLiteral("Arquivo sem curva de ECG");
    case StorageFailure::ExamCounter:
        return withReason("Erro Banco de dados : Tabela Contador de Exames", detail);
    }
    return {};
}

} // namespace quorvex
