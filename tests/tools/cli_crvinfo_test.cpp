#include "capture/leadsamples.h"
#include "measurement/pointtable.h"
#include "storage/examdata.h"
#include "storage/examfile.h"
#include "support/clirun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvex {
namespace {

using testing::CliRun;
using testing::runCli;

QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    return testing::writeFile(dir, QLatin1String(name), bytes);
}

TEST(CliExamFile, ChecksumPrintsTheDecimalChecksum)
{
    QTemporaryDir dir;
    EXPECT_EQ(runCli({QStringLiteral("checksum"), writeFile(dir, "abc", "abc")}).out,
              QByteArray("-86622421\n"));
    EXPECT_EQ(runCli({QStringLiteral("checksum"), writeFile(dir, "empty", "")}).out, QByteArray("-1\n"));
    EXPECT_NE(runCli({QStringLiteral("checksum"), dir.filePath(QStringLiteral("absent"))}).exitCode, 0);
}

TEST(CliExamFile, CrvInfoPrintsTheExamOrTheReadersMessage)
{
    ExamData exam;
    exam.Nome = QString::fromUtf8("João Conceição");
    exam.Ganho = 2;
    exam.TabelaValores[5][9] = QString::fromUtf8("+60°");
    exam.Laudo = QStringLiteral("Normal");
    PointTable points;
    points.x(0) = -5;
    points.y(49) = 812;
    LeadSamples samples;
    for (int i = 0; i < 99; ++i)
        samples.storeHistory(std::uint8_t(i));
    const QByteArray file = buildExamFile(exam, points, samples);

    QTemporaryDir dir;
    const CliRun ok = runCli({QStringLiteral("crv-info"), writeFile(dir, "ok.crv", file)});
    ASSERT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    const QJsonObject info = QJsonDocument::fromJson(ok.out).object();
    EXPECT_EQ(info.value(QStringLiteral("Nome")).toString(), exam.Nome.text());
    EXPECT_EQ(info.value(QStringLiteral("CPF")).toString(), QString());
    EXPECT_EQ(info.value(QStringLiteral("Ganho")).toInt(-1), 2);
    EXPECT_EQ(info.value(QStringLiteral("Filtro")).toInt(-1), 0);
    const QJsonArray table = info.value(QStringLiteral("TabelaValores")).toArray();
    ASSERT_EQ(table.size(), 6);
    EXPECT_EQ(table.at(5).toArray().size(), 12);
    EXPECT_EQ(table.at(5).toArray().at(9).toString(), QString::fromUtf8("+60°"));
    const QJsonObject p = info.value(QStringLiteral("points")).toObject();
    ASSERT_EQ(p.value(QStringLiteral("x")).toArray().size(), 50);
    EXPECT_EQ(p.value(QStringLiteral("x")).toArray().at(0).toInt(), -5);
    EXPECT_EQ(p.value(QStringLiteral("y")).toArray().at(49).toInt(), 812);
    EXPECT_EQ(info.value(QStringLiteral("Laudo")).toString(), QStringLiteral("Normal\n"));
    EXPECT_EQ(info.value(QStringLiteral("ecgBytes")).toInt(), 101);
    EXPECT_EQ(info.size(), 29 + 6);

    QByteArray damaged = file;
    damaged[damaged.size() - 1] = char(damaged.at(damaged.size() - 1) ^ 0x01);
    const CliRun bad = runCli({QStringLiteral("crv-info"), writeFile(dir, "bad.crv", damaged)});
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_TRUE(bad.out.isEmpty());
    EXPECT_EQ(QString::fromUtf8(bad.err).trimmed(), storageMessage(StorageFailure::EcgChecksum));
}

} // namespace
} // namespace quorvex
