#include "acquisition/capturepipeline.h"
#include "export/edfwriter.h"
#include "export/exportexambuilder.h"
#include "export/exportformat.h"
#include "export/scpecgwriter.h"
#include "report/sampleexam.h"
#include "storage/examfile.h"
#include "storage/recordadapter.h"
#include "storage/storagefailure.h"
#include "support/clirun.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvex {
namespace {

using testing::CliRun;
using testing::runCli;

const QString kPatient = QStringLiteral("Maria Aparecida dos Santos");
const QString kExamNumber = QStringLiteral("202500042");

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The export the program makes of the sample exam file once it has opened it.
ExportExam openedSampleExam()
{
    CapturePipeline capture;
    ExamData exam;
    MeasurementSet measurement;
    domain::Recording recording;
    EXPECT_TRUE(readExamFile(testing::sampleExamFile(), exam, measurement.points, recording).ok());
    capture.clearSamples();
    capture.loadRecording(recording);
    for (int i = 0; i < kIntervalCount; ++i)
        measurement.intervals[std::size_t(i)] = exam.TabelaValores[5][std::size_t(i)];
    return buildExportExam(examFrom(exam, measurement), capture.samples());
}

std::string formatName(const ::testing::TestParamInfo<ExportFormat>& info)
{
    return exportFormatInfo(info.param).key;
}

class CliConvert : public ::testing::TestWithParam<ExportFormat>
{
protected:
    QString key() const { return QString::fromLatin1(exportFormatInfo(GetParam()).key); }
    QTemporaryDir m_dir;
};

// The file holds what the writer makes of the exam as the program opens it: byte for byte where the
// format has no identifiers of its own, else its signature, the patient and the exam's results.
TEST_P(CliConvert, WritesTheExamFileInTheFormat)
{
    const QString exam = testing::writeFile(m_dir, QStringLiteral("exame.crv"), testing::sampleExamFile());
    const QString out = m_dir.filePath(QStringLiteral("saida"));
    const CliRun run = runCli({QStringLiteral("convert"), QStringLiteral("--to"), key(), exam, out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    const QByteArray written = bytesOf(out);

    const ExportExam expected = openedSampleExam();
    ASSERT_GT(expected.frames, 1900);
    switch (GetParam()) {
    case ExportFormat::Edf:
        EXPECT_EQ(written, edfBytes(expected));
        break;
    case ExportFormat::ScpEcg:
        EXPECT_EQ(written, scpEcgBytes(expected));
        break;
    case ExportFormat::Dicom:
        EXPECT_EQ(written.mid(128, 4), QByteArray("DICM"));
        EXPECT_TRUE(written.contains("Maria Aparecida dos Santos"));
        EXPECT_TRUE(written.contains("0.380s"));
        break;
    case ExportFormat::Aecg:
        EXPECT_TRUE(written.startsWith("<?xml"));
        EXPECT_TRUE(written.contains("Maria Aparecida dos Santos"));
        EXPECT_TRUE(written.contains("MDC_ECG_TIME_PD_QT"));
        break;
    }
}

// A stored exam of the patient goes out as the registry restores it.
TEST_P(CliConvert, WritesAStoredExamOfThePatient)
{
    const QString database = m_dir.filePath(QStringLiteral("Quorvex.db"));
    const QString exam = testing::writeFile(m_dir, QStringLiteral("exame.crv"), testing::sampleExamFile());
    const CliRun imported = runCli(
        {QStringLiteral("import"), QStringLiteral("--create"), QStringLiteral("--database"), database, exam});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();

    const QString out = m_dir.filePath(QStringLiteral("saida"));
    const CliRun run =
        runCli({QStringLiteral("convert"), QStringLiteral("--to"), key(), QStringLiteral("--database"),
                database, QStringLiteral("--patient"), kPatient, kExamNumber, out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QByteArray written = bytesOf(out);
    EXPECT_GT(written.size(), 2 * 12 * 1900);
    // Every format names the patient; EDF and SCP-ECG in plain ASCII.
    EXPECT_TRUE(written.contains(GetParam() == ExportFormat::Edf ? "Maria_Aparecida_dos_Santos"
                                                                 : "Maria Aparecida dos Santos"));

    const CliRun unknown =
        runCli({QStringLiteral("convert"), QStringLiteral("--to"), key(), QStringLiteral("--database"),
                database, QStringLiteral("--patient"), kPatient, QStringLiteral("209900001"),
                m_dir.filePath(QStringLiteral("outra"))});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains("exam 209900001 not found")) << unknown.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("outra"))));
}

INSTANTIATE_TEST_SUITE_P(Formats, CliConvert, ::testing::ValuesIn(kExportFormats), formatName);

// A damaged exam file is refused with the reader's message and nothing is written, not even over
// an earlier file of that name.
TEST(CliConvertRefusals, ADamagedFileIsRefusedWithTheReadersMessage)
{
    QTemporaryDir dir;
    const QByteArray good = testing::sampleExamFile();
    QByteArray header = good;
    header[header.indexOf("Maria")] = 'N';
    QByteArray ecg = good;
    ecg[ecg.size() - 10] = char(ecg[ecg.size() - 10] ^ 0x55);
    const struct
    {
        const char* name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"header", header, storageMessage(StorageFailure::HeaderChecksum)},
        {"recording", ecg, storageMessage(StorageFailure::EcgChecksum)},
        {"truncated", good.left(good.size() / 2), QString()},
    };
    const QString out = dir.filePath(QStringLiteral("saida.edf"));
    const QString earlier = dir.filePath(QStringLiteral("anterior.edf"));
    testing::writeFile(dir, QStringLiteral("anterior.edf"), "earlier");
    for (const auto& c : cases) {
        const QString exam = testing::writeFile(dir, QStringLiteral("danificado.crv"), c.bytes);
        for (const QString& target : {out, earlier}) {
            const CliRun run = runCli(
                {QStringLiteral("convert"), QStringLiteral("--to"), QStringLiteral("edf"), exam, target});
            EXPECT_EQ(run.exitCode, 1) << c.name;
            EXPECT_FALSE(run.err.isEmpty()) << c.name;
            if (!c.message.isEmpty()) {
                EXPECT_TRUE(QString::fromUtf8(run.err).contains(c.message))
                    << c.name << run.err.toStdString();
            }
        }
        EXPECT_FALSE(QFileInfo::exists(out)) << c.name;
        EXPECT_EQ(bytesOf(earlier), QByteArray("earlier")) << c.name;
    }

    const CliRun missing = runCli({QStringLiteral("convert"), QStringLiteral("--to"), QStringLiteral("edf"),
                                   dir.filePath(QStringLiteral("nenhum.crv")), out});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.startsWith("cannot open")) << missing.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST(CliConvertRefusals, WrongArgumentsAreAUsageError)
{
    QTemporaryDir dir;
    const QString exam = testing::writeFile(dir, QStringLiteral("exame.crv"), testing::sampleExamFile());
    const QString out = dir.filePath(QStringLiteral("saida"));
    for (const QStringList& args : {
             QStringList{exam, out},
             QStringList{QStringLiteral("--to"), QStringLiteral("pdf"), exam, out},
             QStringList{QStringLiteral("--to"), QStringLiteral("edf"), exam},
             QStringList{QStringLiteral("--to"), QStringLiteral("edf"), QStringLiteral("--database"),
                         dir.filePath(QStringLiteral("x.db")), exam, out},
         }) {
        const CliRun run = runCli(QStringList{QStringLiteral("convert")} + args);
        EXPECT_EQ(run.exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.err.startsWith("usage: quorvex-cli convert")) << run.err.toStdString();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("exame.crv")});
}

} // namespace
} // namespace quorvex
