#include "export/aecgwriter.h"
#include "export/edfwriter.h"
#include "export/exportformat.h"
#include "export/scpecgwriter.h"
#include "syntheticexam.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quorvex {
namespace {

std::string formatName(const ::testing::TestParamInfo<ExportFormat>& info)
{
    return exportFormatInfo(info.param).key;
}

class EveryWriter : public ::testing::TestWithParam<ExportFormat>
{
protected:
    QString target() const { return m_dir.filePath(QStringLiteral("exam")); }
    QTemporaryDir m_dir;
};

TEST_P(EveryWriter, RefusesAnExamWithoutRecordingOrWithAnUnknownGainAndWritesNothing)
{
    ExportExam empty = syntheticExam({"empty", 1, 0, false});
    const Result<ExportFailure> noRecording = writeExport(GetParam(), empty, target());
    EXPECT_FALSE(noRecording.ok());
    EXPECT_EQ(noRecording.reason(), ExportFailure::NoRecording);

    ExportExam badGain = syntheticExam({"bad gain", 3, 240, false});
    const Result<ExportFailure> unknownGain = writeExport(GetParam(), badGain, target());
    EXPECT_FALSE(unknownGain.ok());
    EXPECT_EQ(unknownGain.reason(), ExportFailure::UnknownGain);

    EXPECT_TRUE(QDir(m_dir.path()).isEmpty());
}

TEST_P(EveryWriter, ReportsAFileThatCannotBeWrittenAndLeavesNoPartialFile)
{
    const ExportExam exam = syntheticExam({"full", 1, 2000, false});
    const Result<ExportFailure> missingFolder =
        writeExport(GetParam(), exam, m_dir.filePath(QStringLiteral("no such folder/exam")));
    EXPECT_FALSE(missingFolder.ok());
    EXPECT_EQ(missingFolder.reason(), ExportFailure::CannotWrite);

    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
    const Result<ExportFailure> ontoFolder =
        writeExport(GetParam(), exam, m_dir.filePath(QStringLiteral("folder")));
    EXPECT_EQ(ontoFolder.reason(), ExportFailure::CannotWrite);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("folder")});
}

TEST_P(EveryWriter, ReplacesAnEarlierFileWhole)
{
    QFile old(target());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(1 << 20, 'x'));
    old.close();

    ASSERT_TRUE(writeExport(GetParam(), syntheticExam({"short", 1, 7, false}), target()).ok());
    QFile written(target());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_LT(written.size(), 1 << 20);
    EXPECT_FALSE(written.readAll().contains(QByteArray(64, 'x')));
}

// Exports are patient data, as exam files and reports: for the user alone whatever the umask lets
// others read. A symbolic link at the name is replaced by the file, never written through.
TEST_P(EveryWriter, WritesForTheUserAloneAndReplacesALinkAtItsName)
{
    const ExportExam exam = syntheticExam({"short", 1, 240, false});
    const mode_t umask = ::umask(0022);
    const Result<ExportFailure> fresh = writeExport(GetParam(), exam, target());
    ::umask(umask);
    ASSERT_TRUE(fresh.ok()) << fresh.detail().toStdString();
    EXPECT_EQ(QFile::permissions(target()),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
    QFile other(elsewhere);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("another file");
    other.close();
    const QString absent = m_dir.filePath(QStringLiteral("absent"));
    for (const QString& linkTarget : {elsewhere, absent}) {
        ASSERT_TRUE(QFile::remove(target()));
        ASSERT_TRUE(QFile::link(linkTarget, target()));
        ASSERT_TRUE(writeExport(GetParam(), exam, target()).ok());
        EXPECT_FALSE(QFileInfo(target()).isSymLink());
        EXPECT_GT(QFileInfo(target()).size(), 240);
    }
    QFile unchanged(elsewhere);
    ASSERT_TRUE(unchanged.open(QIODevice::ReadOnly));
    EXPECT_EQ(unchanged.readAll(), QByteArray("another file"));
    EXPECT_FALSE(QFileInfo::exists(absent));
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryWriter, ::testing::ValuesIn(kExportFormats), formatName);

TEST(ScpEcgCrc, IsCrcCcittWithInitialValueFfff)
{
    // The published check value of this CRC over the ASCII digits 1..9.
    EXPECT_EQ(scpCrc("123456789", 9), 0x29B1);
}

TEST(ScpEcgRecord, StoresTheSampleIntervalInWholeMicrosecondsAndOneCountInNanovolts)
{
    for (const auto& [gain, nanovolts] : {std::pair{0, 20000}, {1, 10000}, {2, 5000}}) {
        const QByteArray record = scpEcgBytes(syntheticExam({"full", gain, 2000, false}));
        // The rhythm section is the last: its body starts after the 16-byte section header.
        const qsizetype section6 = record.size() - (16 + 6 + 2 * kLeadCount + 2 * kLeadCount * 2000);
        const auto u16 = [&record](qsizetype at) {
            return std::uint8_t(record[at]) | std::uint8_t(record[at + 1]) << 8;
        };
        EXPECT_EQ(u16(section6 + 2), 6);
        EXPECT_EQ(u16(section6 + 16), nanovolts);
        EXPECT_EQ(u16(section6 + 18), kScpSampleIntervalMicroseconds);
    }
}

// EDF+ header fields by their fixed positions.
QByteArray edfField(const QByteArray& edf, int at, int width)
{
    return edf.mid(at, width).trimmed();
}

TEST(EdfHeader, IdentifiesPatientAndRecordingInEdfPlusSubfields)
{
    const QByteArray named = edfBytes(syntheticExam({"named", 1, 2000, false}));
    EXPECT_EQ(edfField(named, 8, 80), "123.456.789-09 F 02-MAY-1958 Joao_da_Conceicao");
    EXPECT_EQ(edfField(named, 88, 80), "Startdate 04-MAR-2025 202500042 Ana_Tecnica Quorvex");
    EXPECT_EQ(edfField(named, 168, 8), "04.03.25");
    EXPECT_EQ(edfField(named, 176, 8), "10.11.12");
    EXPECT_EQ(edfField(named, 192, 44), "EDF+C");
    EXPECT_EQ(edfField(named, 236, 8), "9") << "2000 samples fill nine 1-second records, the last one padded";

    const QByteArray anonymous = edfBytes(syntheticExam({"anonymous", 1, 240, true}));
    EXPECT_EQ(edfField(anonymous, 8, 80), "X X X X");
    EXPECT_EQ(edfField(anonymous, 88, 80), "Startdate X X Ana_Tecnica Quorvex");
    EXPECT_EQ(edfField(anonymous, 168, 8), "01.01.85")
        << "the first date EDF holds stands for an unknown one";
    EXPECT_EQ(edfField(anonymous, 236, 8), "1");
}

TEST(AecgDocument, CarriesItsUuidTheResultsWithUnitsAndTheReportText)
{
    const QUuid id = QUuid::createUuid();
    QXmlStreamReader xml(aecgBytes(syntheticExam({"named", 1, 240, false}), id));
    QString rootId;
    QStringList annotations;
    QString statement;
    QString lastCode;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("id") && rootId.isEmpty())
            rootId = a.value(QLatin1String("root")).toString();
        if (xml.name() == QLatin1String("code"))
            lastCode = a.value(QLatin1String("code")).toString();
        if (xml.name() == QLatin1String("value") && a.value(QLatin1String("xsi:type")) == QLatin1String("PQ"))
            annotations << lastCode + QLatin1Char('=') + a.value(QLatin1String("value")).toString() +
                               a.value(QLatin1String("unit")).toString();
        if (xml.name() == QLatin1String("value") && a.value(QLatin1String("xsi:type")) == QLatin1String("ST"))
            statement = xml.readElementText();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(rootId, id.toString(QUuid::WithoutBraces));
    EXPECT_EQ(annotations, QStringList({QStringLiteral("MDC_ECG_TIME_PD_PR=0.16s"),
                                        QStringLiteral("MDC_ECG_HEART_RATE=75/min"),
                                        QStringLiteral("MDC_ECG_ANGLE_QRS_FRONT=60deg")}));
    EXPECT_EQ(statement, QStringLiteral("Ritmo sinusal. Eixo elétrico normal."));
}

} // namespace
} // namespace quorvex
