// Every format is read back by a reader that shares no code with the writers: BioSig's save2gdf
// for SCP-ECG, HL7 aECG and EDF+, DCMTK's dcm2json and dicom3tools' dciodvfy for DICOM.
#include "export/edfwriter.h"
#include "export/exportformat.h"
#include "readers.h"
#include "syntheticexam.h"

#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace quorvex {
namespace {

const SyntheticCase kCases[] = {
    {"gain5_full", 0, 2000, false},           {"gain10_full", 1, 2000, false},
    {"gain20_full", 2, 2000, false},          {"very_short", 1, 7, false},
    {"whole_seconds", 1, 480, false},         {"anonymous", 2, 300, true},
    {"one_frame_past_second", 0, 241, false},
};

std::string caseName(const SyntheticCase& c)
{
    return c.name;
}

// Lead names as each reader gives them back, in the recording's lead order.
const QStringList kLeadLabels = {QStringLiteral("I"),   QStringLiteral("II"),  QStringLiteral("III"),
                                 QStringLiteral("aVR"), QStringLiteral("aVL"), QStringLiteral("aVF"),
                                 QStringLiteral("V1"),  QStringLiteral("V2"),  QStringLiteral("V3"),
                                 QStringLiteral("V4"),  QStringLiteral("V5"),  QStringLiteral("V6")};

class ExportFixture
{
protected:
    QString write(ExportFormat format, const ExportExam& exam)
    {
        const QString path =
            m_dir.filePath(QStringLiteral("exam") + QString::fromLatin1(exportFormatInfo(format).suffix));
        const Result<ExportFailure> written = writeExport(format, exam, path);
        EXPECT_TRUE(written.ok()) << written.detail().toStdString();
        return path;
    }

    QTemporaryDir m_dir;
};

// ---- SCP-ECG, HL7 aECG, EDF+ through BioSig ----

class BioSigReadBack : public ExportFixture,
                       public ::testing::TestWithParam<std::tuple<ExportFormat, SyntheticCase>>
{};

TEST_P(BioSigReadBack, ReadsTwelveLeadsAt240HzWithEverySampleInMicrovolts)
{
    const auto [format, c] = GetParam();
    const ExportExam exam = syntheticExam(c);
    const QString path = write(format, exam);

    const ReaderRun header = runReader(QStringLiteral("save2gdf"), {QStringLiteral("-JSON"), path});
    if (!header.found)
        GTEST_SKIP() << "save2gdf (Debian biosig-tools) is not installed";
    ASSERT_EQ(header.exitCode, 0) << header.output.toStdString();
    EXPECT_TRUE(problemLines(header.output).isEmpty()) << header.output.toStdString();

    const QJsonObject json = jsonAfterPreamble(header.output);
    QStringList labels;
    for (const QJsonValue channel : json.value(QLatin1String("CHANNEL")).toArray()) {
        const QString label = channel[QLatin1String("Label")].toString();
        if (label == QLatin1String("EDF Annotations"))
            continue;
        labels << label;
        // 4166 us between SCP-ECG samples is 240.04 Hz: the reader's rate rounds to 240.
        EXPECT_EQ(std::lround(channel[QLatin1String("Samplingrate")].toDouble()), 240) << label.toStdString();
        EXPECT_EQ(channel[QLatin1String("PhysicalUnit")].toString(), QLatin1String("uV"));
    }
    QStringList expectedLabels = kLeadLabels;
    if (format == ExportFormat::Edf)
        expectedLabels.replaceInStrings(QRegularExpression(QStringLiteral("^")), QStringLiteral("ECG "));
    EXPECT_EQ(labels, expectedLabels);

    if (format == ExportFormat::Edf) {
        // The end of the recording is marked where the last real sample ends.
        bool endMarked = false;
        for (const QJsonValue event : json.value(QLatin1String("EVENT")).toArray())
            if (event[QLatin1String("Description")].toString() == QLatin1String(kRecordingEndAnnotation))
                endMarked = std::abs(event[QLatin1String("POS")].toDouble() - exam.durationSeconds()) < 1e-5;
        EXPECT_TRUE(endMarked) << header.output.toStdString();
    }

    // The samples as the reader converts them, one row per sample time.
    const QString csv = m_dir.filePath(QStringLiteral("samples.csv"));
    const ReaderRun dump = runReader(QStringLiteral("save2gdf"), {QStringLiteral("-CSV"), path, csv});
    ASSERT_EQ(dump.exitCode, 0) << dump.output.toStdString();
    // The tool names its own untested conversion path from aECG; that is no finding about the file.
    EXPECT_TRUE(problemLines(dump.output,
                             {QStringLiteral("Warning SAVE2GDF: conversion from HL7aECG to GDF not tested")})
                    .isEmpty())
        << dump.output.toStdString();
    const CsvTable table = readCsv(csv);
    ASSERT_EQ(table.columns.size(), kLeadCount);

    // EDF+ fills the last 1-second record by repeating each lead's last sample; the others end
    // with the recording.
    const int expectedRows = format == ExportFormat::Edf ? (c.frames + 239) / 240 * 240 : c.frames;
    ASSERT_EQ(int(table.rows.size()), expectedRows);
    const double oneCount = exam.microvoltsPerCount();
    int mismatches = 0;
    for (int i = 0; i < expectedRows; ++i) {
        for (int k = 0; k < kLeadCount; ++k) {
            const double expected = syntheticSample(k, std::min(i, c.frames - 1)) * oneCount;
            if (std::abs(table.rows[i][k] - expected) > oneCount && ++mismatches <= 5)
                ADD_FAILURE() << "lead " << k << " sample " << i << ": " << table.rows[i][k]
                              << " uV, expected " << expected;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

std::string bioSigName(const ::testing::TestParamInfo<BioSigReadBack::ParamType>& info)
{
    return std::string(exportFormatInfo(std::get<0>(info.param)).key) + "_" +
           caseName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Formats, BioSigReadBack,
                         ::testing::Combine(::testing::Values(ExportFormat::ScpEcg, ExportFormat::Aecg,
                                                              ExportFormat::Edf),
                                            ::testing::ValuesIn(kCases)),
                         bioSigName);

// ---- DICOM through dciodvfy and dcm2json ----

class DicomReadBack : public ExportFixture, public ::testing::TestWithParam<SyntheticCase>
{};

QJsonArray values(const QJsonObject& item, const char* tag)
{
    return item.value(QLatin1String(tag)).toObject().value(QLatin1String("Value")).toArray();
}

QString firstString(const QJsonObject& item, const char* tag)
{
    const QJsonValue v = values(item, tag).at(0);
    return v.isObject() ? v[QLatin1String("Alphabetic")].toString() : v.toVariant().toString();
}

QJsonObject firstItem(const QJsonObject& item, const char* tag)
{
    return values(item, tag).at(0).toObject();
}

TEST_P(DicomReadBack, PassesTheValidatorAndGivesBackEverySample)
{
    const SyntheticCase c = GetParam();
    const ExportExam exam = syntheticExam(c);
    const QString path = write(ExportFormat::Dicom, exam);

    const ReaderRun validator = runReader(QStringLiteral("dciodvfy"), {path});
    if (!validator.found)
        GTEST_SKIP() << "dciodvfy (Debian dicom3tools) is not installed";
    EXPECT_TRUE(validator.output.contains(QLatin1String("TwelveLeadECG"))) << validator.output.toStdString();
    // Without patient identifier, exam number and collection date a media directory could not
    // list the file; the validator says so, and nothing else.
    QStringList allowed;
    if (c.anonymous)
        for (const char* missing : {"Patient ID", "Study Date", "Study Time", "Study ID"})
            allowed << QStringLiteral(
                           "Warning - Missing attribute or value that would be needed to build DICOMDIR - ") +
                           QLatin1String(missing);
    EXPECT_TRUE(problemLines(validator.output, allowed).isEmpty()) << validator.output.toStdString();

    const ReaderRun dump = runReader(QStringLiteral("dcm2json"), {path});
    if (!dump.found)
        GTEST_SKIP() << "dcm2json (Debian dcmtk) is not installed";
    ASSERT_EQ(dump.exitCode, 0) << dump.output.toStdString();
    const QJsonObject ds = jsonAfterPreamble(dump.output);

    EXPECT_EQ(firstString(ds, "00080016"), QLatin1String("1.2.840.10008.5.1.4.1.1.9.1.1"));
    EXPECT_EQ(firstString(ds, "00100010"), exam.patientName);
    EXPECT_EQ(firstString(ds, "00100020"), exam.patientId);
    EXPECT_EQ(firstString(ds, "00100030"), c.anonymous ? QString() : QStringLiteral("19580502"));
    EXPECT_EQ(firstString(ds, "00100040"), c.anonymous ? QStringLiteral("O") : QStringLiteral("F"));
    EXPECT_EQ(firstString(ds, "00080020"), c.anonymous ? QString() : QStringLiteral("20250304"));
    EXPECT_EQ(firstString(ds, "0008002A"),
              c.anonymous ? QStringLiteral("19850101000000") : QStringLiteral("20250304101112"));

    const QJsonArray groups = values(ds, "54000100");
    ASSERT_EQ(groups.size(), 1);
    const QJsonObject group = groups.at(0).toObject();
    EXPECT_EQ(firstString(group, "003A0005").toInt(), kLeadCount);
    EXPECT_EQ(firstString(group, "003A0010").toInt(), c.frames);
    EXPECT_EQ(firstString(group, "003A001A").toDouble(), 240.0);
    EXPECT_EQ(firstString(group, "54001006"), QLatin1String("SS"));

    // Lead codes of the MDC scheme as the 12-lead ECG context group lists them.
    const QStringList mdcCodes = {QStringLiteral("2:1"),  QStringLiteral("2:2"),  QStringLiteral("2:61"),
                                  QStringLiteral("2:62"), QStringLiteral("2:63"), QStringLiteral("2:64"),
                                  QStringLiteral("2:3"),  QStringLiteral("2:4"),  QStringLiteral("2:5"),
                                  QStringLiteral("2:6"),  QStringLiteral("2:7"),  QStringLiteral("2:8")};
    const QJsonArray channels = values(group, "003A0200");
    ASSERT_EQ(channels.size(), kLeadCount);
    std::vector<double> sensitivity, correction, baseline;
    for (int k = 0; k < kLeadCount; ++k) {
        const QJsonObject channel = channels.at(k).toObject();
        const QJsonObject source = firstItem(channel, "003A0208");
        EXPECT_EQ(firstString(source, "00080100"), mdcCodes[k]);
        EXPECT_EQ(firstString(source, "00080102"), QLatin1String("MDC"));
        EXPECT_EQ(firstString(source, "00080104"), QLatin1String("Lead ") + kLeadLabels[k]);
        EXPECT_EQ(firstString(channel, "003A0203"), kLeadLabels[k]);
        const QJsonObject units = firstItem(channel, "003A0211");
        EXPECT_EQ(firstString(units, "00080100"), QLatin1String("uV"));
        EXPECT_EQ(firstString(units, "00080102"), QLatin1String("UCUM"));
        sensitivity.push_back(firstString(channel, "003A0210").toDouble());
        correction.push_back(firstString(channel, "003A0212").toDouble());
        baseline.push_back(firstString(channel, "003A0213").toDouble());
    }

    // value = raw x sensitivity x correction factor + baseline, channels interleaved by time.
    const QByteArray raw = QByteArray::fromBase64(group.value(QLatin1String("54001010"))
                                                      .toObject()
                                                      .value(QLatin1String("InlineBinary"))
                                                      .toString()
                                                      .toLatin1());
    ASSERT_EQ(raw.size(), qsizetype(c.frames) * kLeadCount * 2);
    const double oneCount = exam.microvoltsPerCount();
    int mismatches = 0;
    for (int i = 0; i < c.frames; ++i) {
        for (int k = 0; k < kLeadCount; ++k) {
            const qsizetype at = (qsizetype(i) * kLeadCount + k) * 2;
            const auto stored = std::int16_t(std::uint8_t(raw[at]) | std::uint8_t(raw[at + 1]) << 8);
            const double microvolts = stored * sensitivity[k] * correction[k] + baseline[k];
            if (std::abs(microvolts - syntheticSample(k, i) * oneCount) > oneCount && ++mismatches <= 5)
                ADD_FAILURE() << "lead " << k << " sample " << i << ": " << microvolts << " uV";
        }
    }
    EXPECT_EQ(mismatches, 0);

    // The interval results and the report text travel as text annotations on every channel.
    QStringList annotations;
    for (const QJsonValue item : values(ds, "0040B020"))
        annotations << firstString(item.toObject(), "00700006");
    if (c.anonymous)
        EXPECT_TRUE(annotations.isEmpty());
    else
        EXPECT_EQ(annotations, QStringList({QStringLiteral("PRi 0.160s"), QStringLiteral("FC 75 bpm"),
                                            QStringLiteral("SAQRS + 60°"), exam.reportText}));
}

INSTANTIATE_TEST_SUITE_P(Cases, DicomReadBack, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return caseName(info.param); });

} // namespace
} // namespace quorvex
