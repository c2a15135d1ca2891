/*
 * Parses options, runs the simulator frame by frame, and parses the truth files it writes. record
 * ties them together. It runs a simulator with truth recording on and parses that truth. It then
 * replays the same ECG options through a bare EcgModel, demands the same truth from it, and keeps
 * its signal beside the stream. Failures are non-fatal expectations, so the helpers still return
 * what they have.
 */
#include "devsim_support.h"

#include "devsim/truthfile.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

namespace quorvex {

SimOptions optionsFrom(const QStringList& args)
{
    SimOptions options;
    QString error;
    // A refused option list is reported with the parser's message, and the caller goes on with
    // whatever the parser left in options.
    EXPECT_TRUE(parseSimOptions(args, options, error)) << error.toStdString();
    return options;
}

Stream generate(DeviceSimulator& sim, int frames)
{
    Stream run;
    std::uint8_t buffer[FrameEncoder::kMaxFrameBytes];
    for (int i = 0; i < frames; ++i) {
        const std::size_t n = sim.nextFrame(buffer);
        // The frame is kept even when its bytes are dropped or corrupted, so frames stays one
        // entry per generated frame.
        run.frames.push_back(sim.lastFrame());
        run.bytes.insert(run.bytes.end(), buffer, buffer + n);
    }
    return run;
}

std::vector<TruthRow> parseTruth(const QByteArray& csv)
{
    std::vector<TruthRow> rows;
    // The file must end in a newline, so the split ends in an empty element, which the blank-line
    // skip below passes over.
    QList<QByteArray> lines = csv.split('\n');
    EXPECT_EQ(lines.value(0), QByteArray("beat,p_on,p_end,qrs_on,s_end,t_on,t_end,r"));
    EXPECT_TRUE(csv.endsWith('\n'));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QList<QByteArray> cells = lines[i].split(',');
        EXPECT_EQ(cells.size(), 8) << lines[i].constData();
        // One row of the wrong width empties the whole result, not just that row.
        if (cells.size() != 8)
            return {};
        std::array<std::optional<int>, 8> v;
        for (int k = 0; k < 8; ++k) {
            if (cells[k].isEmpty())
                continue;
            bool ok = false;
            v[k] = cells[k].toInt(&ok);
            EXPECT_TRUE(ok) << lines[i].constData();
        }
        // beat, qrs_on, s_end, t_on, t_end and r are required; p_on and p_end may be empty, but
        // only together.
        EXPECT_TRUE(v[0] && v[3] && v[4] && v[5] && v[6] && v[7]) << lines[i].constData();
        EXPECT_EQ(bool(v[1]), bool(v[2])) << lines[i].constData();
        rows.push_back({v[0].value_or(0), v[1], v[2], v[3].value_or(0), v[4].value_or(0), v[5].value_or(0),
                        v[6].value_or(0), v[7].value_or(0)});
    }
    return rows;
}

double Recording::baseline(const TruthRow& row, int lead) const
{
    double sum = 0;
    for (int i = *row.pEnd + 1; i < row.qrsOn; ++i)
        sum += at(i, lead);
    // Needs a P wave and at least one frame between p_end and qrs_on: p_end 100 and qrs_on 110
    // average frames 101 to 109, nine samples.
    return sum / (row.qrsOn - *row.pEnd - 1);
}

Recording record(const QStringList& args, int seconds)
{
    const SimOptions options =
        optionsFrom(QStringList{QStringLiteral("--gain"), QStringLiteral("20")} + args);
    DeviceSimulator sim(options);
    sim.recordTruth();
    Recording run;
    run.stream = generate(sim, seconds * kSamplesPerSecond);
    run.truth = parseTruth(sim.truthCsv());
    EcgModel heart(options.ecg);
    heart.recordBeats();
    for (int i = 0; i < seconds * kSamplesPerSecond; ++i)
        run.heart.push_back(heart.next());
    EXPECT_EQ(truthCsv(heart.beats(), seconds * kSamplesPerSecond), sim.truthCsv());
    // Integer floor of one beat each 1.2 s: 20 seconds demand at least 16 rows.
    EXPECT_GE(run.truth.size(), std::size_t(seconds * 50 / 60)) << args.join(' ').toStdString();
    return run;
}

} // namespace quorvex
