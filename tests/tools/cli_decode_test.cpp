/*
 * Tests the "decode" command on frame streams built in memory. Each case assembles frames with
 * testing::appendFrame in the colon or tilde variant and writes them to a temporary file through
 * runDecode. It then runs the command and checks the CSV on standard output (a lead-name header,
 * then one row of twelve samples per frame) and the frame counts on standard error. Wrong argument
 * lists must exit 2 with the usage text, and a missing file must give a non-zero exit and a
 * message.
 */
#include "frames.h"
#include "support/clirun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace quorvex {
namespace {

// The temporary directory lives until the return, which comes after runCli has finished, so the
// file exists for the whole run; the path always goes last, after the optional --tilde.
testing::CliRun runDecode(const std::vector<std::uint8_t>& stream, bool tilde)
{
    QTemporaryDir dir;
    const QString path = testing::writeFile(
        dir, QStringLiteral("stream.bin"),
        QByteArray(reinterpret_cast<const char*>(stream.data()), qsizetype(stream.size())));
    QStringList args{QStringLiteral("decode")};
    if (tilde)
        args << QStringLiteral("--tilde");
    return testing::runCli(args << path);
}

TEST(CliDecode, PrintsTheRecordingOldestFirst)
{
    for (const bool tilde : {false, true}) {
        const FrameVariant variant = tilde ? FrameVariant::Tilde : FrameVariant::Colon;
        // 2500 frames: more than the history keeps, so only the last ones come out.
        std::vector<std::uint8_t> stream;
        std::vector<testing::FrameSpec> frames;
        for (int i = 0; i < 2500; ++i) {
            testing::FrameSpec f;
            for (int k = 0; k < 12; ++k)
                f.samples[k] = (i * 7 + k * 50) % 1000 + 1;
            if (!tilde) {
                std::vector<std::uint8_t> one;
                testing::appendFrame(one, f, variant);
                // The first byte is skipped because it is the frame's own start byte. A frame with
                // 0x3A anywhere after it is left out of both frames and stream, so the two stay
                // aligned index for index.
                if (std::count(one.begin() + 1, one.end(), std::uint8_t(0x3A)))
                    continue; // the colon variant cannot carry it
            }
            frames.push_back(f);
            testing::appendFrame(stream, f, variant);
        }
        const testing::CliRun run = runDecode(stream, tilde);
        ASSERT_EQ(run.exitCode, 0);
        const QList<QByteArray> lines = run.out.trimmed().split('\n');
        ASSERT_EQ(lines.first(), QByteArray("D1,D2,D3,aVR,aVL,aVF,V1,V2,V3,V4,V5,V6"));
        // The header line is not a row.
        const int rows = int(lines.size()) - 1;
        // The history holds 40000 bytes: about 2000 frames, the first of them possibly cut.
        EXPECT_GE(rows, tilde ? 1800 : 1990);
        EXPECT_LE(rows, 2000);
        for (int r = 0; r < rows; ++r) {
            // Rows are matched against the tail of frames in order, so row 0 is the oldest frame
            // kept; with 2000 rows and N frames, row 0 is frames[N - 2000].
            const testing::FrameSpec& f = frames[frames.size() - std::size_t(rows) + std::size_t(r)];
            QByteArray expected;
            for (int k = 0; k < 12; ++k)
                expected += (k ? "," : "") + QByteArray::number(f.samples[k]);
            ASSERT_EQ(lines[r + 1], expected) << "row " << r << (tilde ? " tilde" : " colon");
        }
    }
}

TEST(CliDecode, TellsHowMuchOfTheStreamArrivedWhole)
{
    for (const bool tilde : {false, true}) {
        const FrameVariant variant = tilde ? FrameVariant::Tilde : FrameVariant::Colon;
        std::vector<std::uint8_t> stream;
        int whole = 0;
        for (int i = 0; i < 300; ++i) {
            testing::FrameSpec f;
            for (int k = 0; k < 12; ++k)
                f.samples[k] = 100 + (i + k) % 50;
            // No start byte inside a frame, its checksum included, even a spoilt one.
            auto holdsStart = [&f, variant] {
                const auto body = testing::frameBody(f, variant);
                return std::any_of(body.begin(), body.end(),
                                   [](std::uint8_t b) { return b == 0x3A || (b ^ 0x01) == 0x3A; });
            };
            while (holdsStart())
                ++f.samples[0];
            std::vector<std::uint8_t> one;
            testing::appendFrame(one, f, variant);
            // Frames 10, 110 and 210 get a bad checksum and frame 200 is truncated, so 4 are
            // dropped and whole ends at 296.
            if (i % 100 == 10)
                one.back() ^= 0x01; // three wrong checksums
            else if (i == 200)
                one.resize(12); // one frame cut short by the next
            else
                ++whole;
            stream.insert(stream.end(), one.begin(), one.end());
        }
        const testing::CliRun run = runDecode(stream, tilde);
        ASSERT_EQ(run.exitCode, 0);
        // The counts are checked as the exact text on standard error, with no ring overflow for a
        // file read whole.
        EXPECT_EQ(run.err, QByteArray("frames received: ") + QByteArray::number(whole) +
                               "\nframes dropped (wrong checksum or cut short): 4\n"
                               "bytes lost to receive-ring overflow: 0\n")
            << (tilde ? "tilde" : "colon");
        // One CSV row per whole frame plus the header.
        EXPECT_EQ(run.out.trimmed().split('\n').size(), whole + 1);
    }
}

// No file, two files, and --tilde alone must each exit 2 and print the usage.
TEST(CliDecode, WrongArgumentsGiveTheUsage)
{
    for (const QStringList& args :
         {QStringList{QStringLiteral("decode")},
          QStringList{QStringLiteral("decode"), QStringLiteral("a"), QStringLiteral("b")},
          QStringList{QStringLiteral("decode"), QStringLiteral("--tilde")}}) {
        const testing::CliRun run = testing::runCli(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.err.startsWith("usage: quorvex-cli decode"));
    }
}

// Only a non-zero exit and some text on standard error are required, not a given wording.
TEST(CliDecode, MissingFileIsReported)
{
    const testing::CliRun run =
        testing::runCli({QStringLiteral("decode"), QStringLiteral("/nonexistent/stream.bin")});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_FALSE(run.err.isEmpty());
}

} // namespace
} // namespace quorvex
