#include "capture/leadsamples.h"
#include "frames.h"
#include "measurement/pointtable.h"
#include "storage/examdata.h"
#include "storage/examfile.h"
#include "support/clirun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace quorvex {
namespace {

using enum Lead;

using testing::CliRun;

CliRun runMeasure(const QString& path)
{
    return testing::runCli({QStringLiteral("measure"), QStringLiteral("--tilde"), path});
}

// An exam file of 300 tilde frames at 500 with an R wave of 700 in D1 and aVF at sample 150,
// and a point table for a complete measurement.
QByteArray measuredExamFile()
{
    LeadSamples samples;
    samples.resetForAcquisition();
    std::vector<std::uint8_t> stream;
    for (int i = 0; i < 300; ++i) {
        testing::FrameSpec f;
        f.samples.fill(500);
        if (i == 150)
            f.samples[D1] = f.samples[aVF] = 700;
        testing::appendFrame(stream, f, FrameVariant::Tilde);
    }
    for (std::uint8_t b : stream)
        samples.storeHistory(b);

    PointTable p;
    p.x(PointTable::PStart) = 100;
    p.x(PointTable::PEnd) = 124;
    p.x(PointTable::QrsStart) = 140;
    p.x(PointTable::QrsEnd) = 164;
    p.x(PointTable::TStart) = 200;
    p.x(PointTable::TEnd) = 240;
    p.x(PointTable::R1) = 10;
    p.x(PointTable::R2) = 130;
    p.x(PointTable::R3) = 250;
    p.x(PointTable::BaselineD1) = 50;
    p.y(PointTable::BaselineD1) = 224;
    p.x(PointTable::BaselineAvf) = 60;
    p.y(PointTable::BaselineAvf) = 444;
    p.x(PointTable::StBaseline) = 50;
    p.y(PointTable::JPoint) = 130; // read 20 samples later, on the R wave
    return buildExamFile(ExamData{}, p, samples);
}

class CliMeasureTest : public ::testing::Test
{
protected:
    QString write(const QByteArray& bytes)
    {
        return testing::writeFile(m_dir, QStringLiteral("exame.crv"), bytes);
    }

    QTemporaryDir m_dir;
};

TEST_F(CliMeasureTest, PrintsTheReplayedResults)
{
    const CliRun run = runMeasure(write(measuredExamFile()));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(run.out).object();

    QStringList intervals;
    for (const auto& v : o.value(QStringLiteral("intervals")).toArray())
        intervals << v.toString();
    EXPECT_EQ(intervals,
              QStringList({"0.100s", "0.167s", "0.100s", "0.417s", "0.589s", "0.500s", "120 bpm",
                           QString::fromUtf8("0 °"), QString::fromUtf8("+ 45°"), QString::fromUtf8("0 °")}));

    const QJsonArray amplitudes = o.value(QStringLiteral("amplitudes")).toArray();
    ASSERT_EQ(amplitudes.size(), 4);
    const QJsonArray rowR = amplitudes[1].toArray();
    ASSERT_EQ(rowR.size(), 12);
    EXPECT_EQ(rowR[leadIndex(D1)].toString(), QStringLiteral("+20.00"));
    EXPECT_EQ(rowR[leadIndex(aVF)].toString(), QStringLiteral("+20.00"));
    EXPECT_EQ(rowR[leadIndex(D2)].toString(), QStringLiteral("+ 0.00"));

    const QJsonArray st = o.value(QStringLiteral("st")).toArray();
    ASSERT_EQ(st.size(), 12);
    EXPECT_EQ(st[leadIndex(D1)].toString(), QStringLiteral("+20.00"));
    EXPECT_EQ(st[leadIndex(V6)].toString(), QStringLiteral("+ 0.00"));
}

TEST_F(CliMeasureTest, RefusesADamagedOrMissingFile)
{
    QByteArray damaged = measuredExamFile();
    damaged[damaged.size() - 40] = char(damaged[damaged.size() - 40] ^ 0x01); // inside the ECG bytes
    for (const QString& path : {write(damaged), m_dir.filePath(QStringLiteral("none.crv"))}) {
        const CliRun run = runMeasure(path);
        EXPECT_NE(run.exitCode, 0) << path.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_FALSE(run.err.trimmed().isEmpty());
    }
}

} // namespace
} // namespace quorvex
