/*
 * Checks the text storageMessage gives the user for each StorageFailure, built as a Result from a
 * reason and a detail. The expected texts show, case by case, whether the detail follows on a new
 * line, is embedded in the sentence, or is dropped.
 */
#include "storage/databaseschema.h"
#include "storage/storagefailure.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

// The texts the user reads, each with the detail that goes with it.
TEST(StorageMessages, EveryFailureHasItsText)
{
    using enum StorageFailure;
    const QString why = QStringLiteral("disco cheio");
    const struct
    {
        StorageFailure reason;
        QString detail;
        QString text;
    } cases[] = {
        {ExamFileUnreadable, why, QString()}, // the windows say nothing
        {HeaderLength, {}, QStringLiteral("Arquivo com problema , cabeçalho com tamanho inválido")},
        {EcgLength, {}, QStringLiteral("Arquivo com problema , ECG com tamanho inválido")},
        {HeaderChecksum, {}, QStringLiteral("Arquivo com problema , Dados do paciente com CRC inválido")},
        {EcgChecksum, {}, QStringLiteral("Arquivo com problema , ECG com CRC inválido")},
        {HeaderLayout, {}, QStringLiteral("Arquivo com problema , cabeçalho com formato inválido")},
        {ExamFileUnwritable, why, QStringLiteral("Não foi possível gravar o arquivo do exame\ndisco cheio")},
        {NoPatientName, {}, QStringLiteral("Arquivo sem nome do paciente, exame não importado")},
        {TextTooLong, QStringLiteral("Nome com 51 caracteres (máximo 50)"),
         QStringLiteral(
             "Arquivo com problema , texto maior que o campo: Nome com 51 caracteres (máximo 50)")},
        {NoConnection, {}, QStringLiteral("Erro Banco de dados : banco de dados fechado")},
        {NewerSchema, QStringLiteral("7"),
         QStringLiteral(
             "Erro Banco de dados : o banco de dados foi gravado por uma versão mais nova do programa "
             "(esquema 7; esta versão conhece até o esquema %1). Atualize o programa.")
             .arg(DatabaseSchema::kVersion)},
        {DatabaseError, why, QStringLiteral("Erro Banco de dados : disco cheio")},
        {ExamTableClosed, {}, QStringLiteral("Erro Banco de dados : tabela de exames fechada")},
        {NoExam, {}, QStringLiteral("Erro Banco de dados : nenhum exame selecionado")},
        {NoEcg, {}, QStringLiteral("Exame não tem eletrocardiograma")},
        {PatientSearch, {}, QStringLiteral("Erro Banco de dados : Tabela Busca Paciente")},
        {PatientSearch, why, QStringLiteral("Erro Banco de dados : Tabela Busca Paciente\ndisco cheio")},
        {ExamSearch, why, QStringLiteral("Erro Banco de dados : Tabela Busca Exame\ndisco cheio")},
        {ExamWrite, why, QStringLiteral("Erro Banco de dados : Tabela Grava Exame\ndisco cheio")},
        {PatientWrite, why, QStringLiteral("Erro Banco de dados : Tabela Grava Paciente\ndisco cheio")},
        {PatientRewrite, why, QStringLiteral("Erro Banco de dados : Tabela ReGrava Paciente\ndisco cheio")},
        {SavedPatientLost,
         {},
         QStringLiteral(
             "Erro Banco de dados : Tabela Grava Paciente\no paciente gravado não foi encontrado")},
        {PatientUndecided,
         {},
         QStringLiteral("Há mais de um paciente com este nome, e nem o CPF nem a data de nascimento do exame "
                        "dizem de qual deles ele é; exame não importado")},
        {ReportWrite, why, QStringLiteral("Erro Banco de dados : Tabela Grava Laudo\ndisco cheio")},
        {CurveNotSaved, why, QStringLiteral("Arquivo não salvo de ECG")},
        {NoCurve, {}, QStringLiteral("Arquivo sem curva de ECG")},
        {ExamCounter, why, QStringLiteral("Erro Banco de dados : Tabela Contador de Exames\ndisco cheio")},
    };
    for (const auto& c : cases) {
        const Result<StorageFailure> failed(c.reason, c.detail);
        // The expected text is streamed so a failing case can be told apart.
        EXPECT_EQ(storageMessage(failed), c.text) << c.text.toStdString();
    }
}

} // namespace
} // namespace quorvex
