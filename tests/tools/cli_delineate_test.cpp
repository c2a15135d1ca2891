/*
 * Tests the "delineate" command on exams simulated by scoring::simulate into a CapturePipeline,
 * wrapped by buildExamFile and written to a temporary folder. The beat table on standard output is
 * compared with the simulator's truth file. The --marks JSON is fed back as a PointTable into a
 * second exam file, whose "measure" output must match the marks' texts. A damaged file, a missing
 * file, a flat recording and an unknown ST lead must each give its own exit status and message.
 */
#include "acquisition/capturepipeline.h"
#include "delineation/delineationfailure.h"
#include "frames.h"
#include "measurement/measurementsteps.h"
#include "measurement/pointtable.h"
#include "simulatedrun.h"
#include "storage/examdata.h"
#include "storage/examfile.h"
#include "storage/storagefailure.h"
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

// An exam file of eight seconds of the simulated device (the '~' variant), and its truth file.
struct SimulatedExam
{
    QByteArray file;
    QByteArray truth;
};

// A failed simulation is reported through EXPECT_TRUE but not stopped, so the file is still built
// from whatever the capture holds; points defaults to an empty table.
SimulatedExam simulatedExam(const QStringList& options, const PointTable& points = {})
{
    SimulatedExam e;
    CapturePipeline capture;
    QString error;
    EXPECT_TRUE(scoring::simulate(options, 8.0, capture, e.truth, error)) << error.toStdString();
    ExamData exam;
    exam.Ganho = 1; // 10 mm/mV
    e.file = buildExamFile(exam, points, capture.samples());
    return e;
}

QList<QList<QByteArray>> rows(const QByteArray& csv)
{
    QList<QList<QByteArray>> out;
    const QList<QByteArray> lines = csv.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (!lines[i].isEmpty())
            out.append(lines[i].split(','));
    }
    return out;
}

class CliDelineate : public ::testing::Test
{
protected:
    // Always the same name in m_dir, so each call overwrites the file the previous call wrote.
    QString write(const QByteArray& bytes)
    {
        return testing::writeFile(m_dir, QStringLiteral("exame.crv"), bytes);
    }
    QTemporaryDir m_dir;
};

// The beats as the simulated device's truth file lists them: its header, one row per complete beat,
// positions as samples within two of the truth's, empty P cells in atrial fibrillation.
TEST_F(CliDelineate, PrintsTheBeatsAsTheTruthFileListsThem)
{
    // One regular rhythm and one atrial fibrillation, so the P columns are checked both filled and
    // empty.
    for (const QStringList& options :
         {QStringList{"--hr", "80"}, QStringList{"--rhythm", "af", "--hr", "90"}}) {
        const SimulatedExam e = simulatedExam(options);
        const CliRun run = runCli({QStringLiteral("delineate"), QStringLiteral("--tilde"), write(e.file)});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith("beat,p_on,p_end,qrs_on,s_end,t_on,t_end,r\n"));
        const auto found = rows(run.out);
        const auto truth = rows(e.truth);
        ASSERT_EQ(found.size(), truth.size()) << run.out.toStdString();
        const bool fibrillation = options.contains(QStringLiteral("af"));
        for (qsizetype i = 0; i < found.size(); ++i) {
            ASSERT_EQ(found[i].size(), 8);
            EXPECT_EQ(found[i][0].toInt(), i + 1);
            EXPECT_EQ(found[i][1].isEmpty(), fibrillation) << i;
            EXPECT_EQ(found[i][2].isEmpty(), fibrillation) << i;
            // Column 0 (beat) and column 5 (t_on) are not compared with the truth; an empty truth
            // cell is skipped rather than required empty.
            for (int column : {1, 2, 3, 4, 6, 7}) {
                if (truth[i][column].isEmpty())
                    continue;
                EXPECT_NEAR(found[i][column].toDouble(), truth[i][column].toDouble(), 2.5)
                    << "beat " << i + 1 << " column " << column;
            }
        }
    }
}

// --marks: the thirteen points, and what "measure" gives for an exam file holding them.
TEST_F(CliDelineate, MarksGiveWhatMeasureGivesForThem)
{
    const SimulatedExam e = simulatedExam({"--hr", "70", "--ectopic", "0.2"});
    const CliRun run =
        runCli({QStringLiteral("delineate"), QStringLiteral("--tilde"), QStringLiteral("--marks"),
                QStringLiteral("--st-lead"), QStringLiteral("V5"), write(e.file)});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject marks = QJsonDocument::fromJson(run.out).object();
    const QJsonArray points = marks.value(QStringLiteral("points")).toArray();
    ASSERT_EQ(points.size(), 13);
    // Slot names in the order the marks list their points; a wrong order fails the slot check
    // below.
    const char* slots[13] = {"Ponto0",        "Ponto1",      "Ponto2", "Ponto3", "Ponto8",
                             "Ponto4",        "Ponto5",      "Ponto6", "Ponto7", "LinhaBaseXD1",
                             "LinhaBaseXaVF", "LinhaBaseXJ", "PontoXJ"};
    // The points into the slots their clicks fill.
    PointTable table;
    for (int i = 0; i < 13; ++i) {
        const QJsonObject p = points[i].toObject();
        EXPECT_EQ(p.value(QStringLiteral("slot")).toString(), QLatin1String(slots[i]));
        const int x = p.value(QStringLiteral("x")).toInt();
        const int y = p.value(QStringLiteral("y")).toInt();
        // The first kIntervalStepCount points go to the slots kIntervalStepTable names in the same
        // order. The next point is the ST baseline, and every point after it writes the same
        // J-point cell, so the last point's x is the one kept.
        if (i < kIntervalStepCount) {
            table.x(kIntervalStepTable[std::size_t(i)].slot) = x;
            table.y(kIntervalStepTable[std::size_t(i)].slot) = y;
        } else if (i == kIntervalStepCount) {
            table.x(PointTable::StBaseline) = x;
            table.y(PointTable::StBaseline) = y;
        } else {
            table.y(PointTable::JPoint) = x; // the J point's x is kept in row Y
        }
    }
    // The file with those points, measured by "measure".
    const SimulatedExam measured = simulatedExam({"--hr", "70", "--ectopic", "0.2"}, table);
    const QString path = testing::writeFile(m_dir, QStringLiteral("medido.crv"), measured.file);
    const CliRun measure = runCli({QStringLiteral("measure"), QStringLiteral("--tilde"), path});
    ASSERT_EQ(measure.exitCode, 0) << measure.err.toStdString();
    const QJsonObject texts = QJsonDocument::fromJson(measure.out).object();
    // The three texts must be equal as JSON values, arrays included.
    for (const char* key : {"intervals", "amplitudes", "st"})
        EXPECT_EQ(marks.value(QLatin1String(key)), texts.value(QLatin1String(key))) << key;
    // A non-empty first interval text keeps the comparison above from passing on two empty
    // outputs.
    EXPECT_FALSE(texts.value(QStringLiteral("intervals")).toArray().at(0).toString().trimmed().isEmpty());
}

// A damaged file: the reader's message and exit status 1, nothing on standard output. A recording
// without beats: why, and exit status 1.
TEST_F(CliDelineate, RefusesWhatItCannotDelineate)
{
    const QByteArray good = simulatedExam({"--hr", "70"}).file;
    QByteArray recording = good;
    // Flipping one byte near the end must be caught as an ECG checksum error, with the reader's
    // own message.
    recording[recording.size() - 10] = char(recording[recording.size() - 10] ^ 0x55);
    const CliRun damaged = runCli({QStringLiteral("delineate"), QStringLiteral("--tilde"), write(recording)});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_TRUE(damaged.out.isEmpty());
    EXPECT_EQ(QString::fromUtf8(damaged.err).trimmed(), storageMessage(StorageFailure::EcgChecksum));

    // Without --tilde and with no file at the path, the command still exits 1 and says it cannot
    // open the file.
    const CliRun missing = runCli({QStringLiteral("delineate"), m_dir.filePath(QStringLiteral("nada.crv"))});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("cannot open")) << missing.err.toStdString();

    LeadSamples flat;
    flat.resetForAcquisition();
    std::vector<std::uint8_t> stream;
    // 1900 frames at the constant value 512 give a recording with no beats, which must be refused
    // as NoSignal.
    for (int i = 0; i < 1900; ++i) {
        testing::FrameSpec f;
        f.samples.fill(512);
        testing::appendFrame(stream, f, FrameVariant::Tilde);
    }
    flat.storeHistory(stream.data(), stream.size());
    const CliRun none = runCli({QStringLiteral("delineate"), QStringLiteral("--tilde"),
                                write(buildExamFile(ExamData{}, PointTable{}, flat))});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.out.isEmpty());
    EXPECT_EQ(QString::fromUtf8(none.err).trimmed(), delineationMessage(DelineationFailure::NoSignal));

    // V7 is not accepted by --st-lead, and that counts as a usage error (exit 2), not a failure to
    // delineate.
    const CliRun lead = runCli({QStringLiteral("delineate"), QStringLiteral("--marks"),
                                QStringLiteral("--st-lead"), QStringLiteral("V7"), write(good)});
    EXPECT_EQ(lead.exitCode, 2);
}

} // namespace
} // namespace quorvex
