#include "acquisition/devicecommand.h"
#include "acquisition/framedecoder.h"
#include "capture/leadsamples.h"
#include "devsim/devicesimulator.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <numbers>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace quorvex {
namespace {

using enum Lead;

// The simulator must understand the very commands the program sends.
const std::uint8_t* const kStart = kStartCommand.data();
const std::uint8_t* const kStop = kStopCommand.data();

SimOptions optionsFrom(const QStringList& args)
{
    SimOptions options;
    QString error;
    EXPECT_TRUE(parseSimOptions(args, options, error)) << error.toStdString();
    return options;
}

// The frames of a run and the bytes that went on the wire.
struct Stream
{
    std::vector<GeneratedFrame> frames;
    std::vector<std::uint8_t> bytes;
};

Stream generate(DeviceSimulator& sim, int frames)
{
    Stream run;
    std::uint8_t buffer[FrameEncoder::kMaxFrameBytes];
    for (int i = 0; i < frames; ++i) {
        const std::size_t n = sim.nextFrame(buffer);
        run.frames.push_back(sim.lastFrame());
        run.bytes.insert(run.bytes.end(), buffer, buffer + n);
    }
    return run;
}

// The program's own receiving path: receive ring, history ring and decoder.
struct Receiver
{
    LeadSamples samples;
    DeviceStatus status;
    FrameDecoder decoder{samples, status};

    explicit Receiver(FrameVariant variant)
    {
        decoder.setVariant(variant);
        samples.setDecoder(&decoder);
        samples.resetForAcquisition();
        samples.resetReceiveRing();
    }
    void feed(const std::vector<std::uint8_t>& bytes)
    {
        for (std::size_t at = 0; at < bytes.size(); at += 1000) {
            samples.appendReceived(bytes.data() + at, std::min<std::size_t>(1000, bytes.size() - at));
            samples.drainAll();
        }
    }
};

int centred(const FrameContent& f, Lead lead)
{
    return f.samples[lead] - 512;
}

// R peaks: local maxima of a signal above half its highest value, at least 250 ms apart.
std::vector<int> peaks(const std::vector<double>& signal)
{
    const double top = *std::max_element(signal.begin(), signal.end());
    std::vector<int> found;
    for (int i = 1; i + 1 < int(signal.size()); ++i) {
        if (signal[i] < top / 2 || signal[i] < signal[i - 1] || signal[i] < signal[i + 1])
            continue;
        if (!found.empty() && i - found.back() < 60) {
            if (signal[i] > signal[found.back()])
                found.back() = i;
            continue;
        }
        found.push_back(i);
    }
    return found;
}

// What the receiver must hold: every frame sent intact, except in the colon variant those that
// carry 0x3A after the start byte (the receiver takes it for the start of a frame).
struct StreamCase
{
    const char* name;
    FrameVariant variant;
    double dropRate;
    double corruptRate;
};

class DevsimStream : public ::testing::TestWithParam<StreamCase>
{};

TEST_P(DevsimStream, DecoderGetsExactlyTheIntactFrames)
{
    const StreamCase& c = GetParam();
    SimOptions options =
        optionsFrom({QStringLiteral("--noise"), QStringLiteral("--seed"), QStringLiteral("11")});
    options.variant = c.variant;
    options.dropRate = c.dropRate;
    options.corruptRate = c.corruptRate;
    DeviceSimulator sim(options);
    const Stream run = generate(sim, 5 * kSamplesPerSecond);

    const FrameEncoder encoder(c.variant);
    std::vector<FrameContent> expected;
    int faulty = 0;
    for (const GeneratedFrame& f : run.frames) {
        faulty += f.dropped || f.corrupted;
        if (f.dropped || f.corrupted)
            continue;
        const auto body = encoder.body(f.content);
        if (c.variant == FrameVariant::Colon && std::find(body.begin(), body.end(), 0x3A) != body.end())
            continue;
        expected.push_back(f.content);
    }
    if (c.dropRate + c.corruptRate > 0) {
        EXPECT_GT(faulty, 0);
    }
    if (c.variant == FrameVariant::Tilde) {
        EXPECT_EQ(int(expected.size()) + faulty, int(run.frames.size()));
    }

    Receiver rx(c.variant);
    rx.feed(run.bytes);
    auto check = [&](const char* stage) {
        ASSERT_EQ(rx.samples.count(), int(expected.size())) << stage;
        for (int i = 0; i < rx.samples.count(); ++i)
            for (int k = 0; k < kLeadCount; ++k)
                ASSERT_EQ(rx.samples.sample(k, i), expected[i].samples[k])
                    << stage << " frame " << i << " lead " << k;
    };
    check("live");
    rx.samples.rebuildFromHistory();
    check("rebuilt");
}

INSTANTIATE_TEST_SUITE_P(Variants, DevsimStream,
                         ::testing::Values(StreamCase{"colon", FrameVariant::Colon, 0, 0},
                                           StreamCase{"tilde", FrameVariant::Tilde, 0, 0},
                                           StreamCase{"tilde_faults", FrameVariant::Tilde, 0.1, 0.2},
                                           StreamCase{"colon_faults", FrameVariant::Colon, 0.05, 0.1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Devsim, LimbLeadsKeepEinthovenAndGoldbergerAtEveryGain)
{
    for (const char* gain : {"5", "10", "20"}) {
        DeviceSimulator sim(
            optionsFrom({QStringLiteral("--noise"), QStringLiteral("--gain"), QLatin1String(gain)}));
        for (const GeneratedFrame& f : generate(sim, 10 * kSamplesPerSecond).frames) {
            const int d1 = centred(f.content, D1), d2 = centred(f.content, D2);
            EXPECT_EQ(centred(f.content, D3), d2 - d1);
            EXPECT_NEAR(centred(f.content, aVR), -(d1 + d2) / 2.0, 1.0);
            EXPECT_NEAR(centred(f.content, aVL), d1 - d2 / 2.0, 1.0);
            EXPECT_NEAR(centred(f.content, aVF), d2 - d1 / 2.0, 1.0);
        }
    }
}

class DevsimHeartRate : public ::testing::TestWithParam<int>
{};

TEST_P(DevsimHeartRate, RPeakSpacingGivesTheRate)
{
    DeviceSimulator sim(
        optionsFrom({QStringLiteral("--hr"), QString::number(GetParam()), QStringLiteral("--noise")}));
    const Stream run = generate(sim, 30 * kSamplesPerSecond);
    std::vector<double> d2;
    for (const GeneratedFrame& f : run.frames)
        d2.push_back(centred(f.content, D2));
    const std::vector<int> r = peaks(d2);
    ASSERT_GE(r.size(), 10u);
    const double meanRr = double(r.back() - r.front()) / (r.size() - 1) / kSamplesPerSecond;
    EXPECT_NEAR(60.0 / meanRr, GetParam(), 3.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, DevsimHeartRate, ::testing::Values(45, 72, 150));

class DevsimAxis : public ::testing::TestWithParam<int>
{};

TEST_P(DevsimAxis, NetQrsDeflectionsOfD1AndAvfGiveTheAxis)
{
    DeviceSimulator sim(optionsFrom({QStringLiteral("--axis"), QString::number(GetParam()),
                                     QStringLiteral("--gain"), QStringLiteral("20")}));
    const Stream run = generate(sim, 10 * kSamplesPerSecond);
    // Beats found on the sum of all independent leads, so any axis shows them.
    std::vector<double> energy;
    for (const GeneratedFrame& f : run.frames) {
        double e = std::abs(centred(f.content, D1)) + std::abs(centred(f.content, D2));
        for (int k = leadIndex(V1); k <= leadIndex(V6); ++k)
            e += std::abs(centred(f.content, leadAt(k)));
        energy.push_back(e);
    }
    double d1Net = 0, avfNet = 0;
    for (int r : peaks(energy)) {
        if (r < 20 || r + 15 > int(run.frames.size()))
            continue;
        for (Lead lead : {D1, aVF}) {
            const int base = centred(run.frames[r - 17].content, lead); // PR segment
            int high = base, low = base;
            for (int i = r - 14; i <= r + 14; ++i) {
                high = std::max(high, centred(run.frames[i].content, lead));
                low = std::min(low, centred(run.frames[i].content, lead));
            }
            (lead == D1 ? d1Net : avfNet) += (high - base) + (low - base);
        }
    }
    const double axis = std::atan2(avfNet, d1Net) * 180.0 / std::numbers::pi;
    EXPECT_LT(std::abs(std::remainder(axis - GetParam(), 360.0)), 10.0) << "axis " << axis;
}

INSTANTIATE_TEST_SUITE_P(Axes, DevsimAxis, ::testing::Values(-45, 0, 60, 100, 170));

TEST(Devsim, StShiftMovesOnlyTheChosenLeads)
{
    const QStringList base = {QStringLiteral("--seed"), QStringLiteral("3")};
    DeviceSimulator plain(optionsFrom(base));
    DeviceSimulator shifted(optionsFrom(base + QStringList{"--st-mv", "0.2", "--st-leads", "V2"}));
    const Stream a = generate(plain, 5 * kSamplesPerSecond);
    const Stream b = generate(shifted, 5 * kSamplesPerSecond);
    int maxShift = 0;
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        const int diff = b.frames[i].content.samples[V2] - a.frames[i].content.samples[V2];
        EXPECT_GE(diff, -1);
        maxShift = std::max(maxShift, diff);
        EXPECT_EQ(b.frames[i].content.samples[D1], a.frames[i].content.samples[D1]);
        EXPECT_EQ(b.frames[i].content.samples[V5], a.frames[i].content.samples[V5]);
    }
    EXPECT_NEAR(maxShift, 20, 1); // 0.2 mV at 10 mm/mV
}

TEST(Devsim, SameSeedSameStreamOtherSeedOtherStream)
{
    auto bytes = [](const char* seed) {
        DeviceSimulator sim(
            optionsFrom({QStringLiteral("--noise"), QStringLiteral("--seed"), QLatin1String(seed)}));
        return generate(sim, 2 * kSamplesPerSecond).bytes;
    };
    EXPECT_EQ(bytes("5"), bytes("5"));
    EXPECT_NE(bytes("5"), bytes("6"));
}

TEST(Devsim, CommandsSplitAnywhereAmongGarbageAreObeyed)
{
    // Garbage, a lone ESC, a gain, a start cut short by another start, a filter mask, an unknown
    // letter, a gain out of range and a gain with a wrong terminator.
    const std::vector<std::uint8_t> stream = {'x', 0x00, 0x1B, 0x1B, 'G',  2,   '0',  0x1B, 'V',  0x1B,
                                              'V', 1,    '0',  'Q',  0x1B, 'F', 5,    '0',  0x1B, 'X',
                                              1,   '0',  0x1B, 'G',  9,    '0', 0x1B, 'G',  0,    'x'};
    const std::string ident(DeviceSimulator::kIdentification, sizeof DeviceSimulator::kIdentification);
    for (std::size_t cut1 = 0; cut1 <= stream.size(); ++cut1) {
        for (std::size_t cut2 = cut1; cut2 <= stream.size(); cut2 += 3) {
            DeviceSimulator sim(SimOptions{});
            sim.receive(stream.data(), cut1);
            sim.receive(stream.data() + cut1, cut2 - cut1);
            sim.receive(stream.data() + cut2, stream.size() - cut2);
            ASSERT_TRUE(sim.streaming()) << cut1 << "," << cut2;
            ASSERT_EQ(sim.gainIndex(), 2);
            ASSERT_EQ(sim.filterMask(), 5);
            ASSERT_EQ(std::string(reinterpret_cast<const char*>(sim.reply()), sim.replySize()), ident);
        }
    }
    DeviceSimulator sim(SimOptions{});
    sim.receive(kStart, 4);
    sim.receive(kStop, 4);
    EXPECT_FALSE(sim.streaming());
}

TEST(Devsim, SilentDeviceNeverAnswers)
{
    SimOptions options;
    options.silent = true;
    DeviceSimulator sim(options);
    sim.receive(kStart, 4);
    EXPECT_FALSE(sim.streaming());
    EXPECT_EQ(sim.replySize(), 0u);
}

TEST(Devsim, GainAndFilterCommandsShowInStatusAndAmplitude)
{
    struct Case
    {
        std::uint8_t gain;
        std::uint8_t filterMask;
        double amplitudeRatio; // to 10 mm/mV
        bool filterOn;
    };
    const Case cases[] = {{0, 0, 0.5, false}, {1, 4, 1.0, true}, {2, 1, 2.0, true}};
    auto peakToPeak = [](const Stream& run) {
        int high = 0, low = 1023;
        for (const GeneratedFrame& f : run.frames) {
            high = std::max(high, f.content.samples[D2]);
            low = std::min(low, f.content.samples[D2]);
        }
        return double(high - low);
    };
    DeviceSimulator reference(SimOptions{});
    const double referencePtp = peakToPeak(generate(reference, 3 * kSamplesPerSecond));
    for (const Case& c : cases) {
        DeviceSimulator sim(SimOptions{});
        const std::uint8_t commands[] = {0x1B, 'G', c.gain, '0', 0x1B, 'F', c.filterMask, '0'};
        sim.receive(commands, sizeof commands);
        const Stream run = generate(sim, 3 * kSamplesPerSecond);
        EXPECT_NEAR(peakToPeak(run) / referencePtp, c.amplitudeRatio, 0.03 * c.amplitudeRatio);
        Receiver rx(FrameVariant::Colon);
        rx.feed(run.bytes);
        EXPECT_EQ(rx.status.gainCode(), c.gain);
        EXPECT_EQ(rx.status.filterOn(), c.filterOn);
    }
}

TEST(Devsim, LeadOffElectrodesSetTheirStatusBits)
{
    struct Case
    {
        const char* electrodes;
        std::uint8_t statusA;
        std::uint8_t statusBElectrodes;
    };
    const Case cases[] = {
        {"RA", 0x40, 0x00},
        {"LA,LL", 0x30, 0x00},
        {"V4,V5,V6", 0x01, 0xC0},
        {"ra,la,ll,v1,v2,v3,v4,v5,v6", 0x7F, 0xC0},
    };
    for (const Case& c : cases) {
        DeviceSimulator sim(optionsFrom(
            {QStringLiteral("--tilde"), QStringLiteral("--lead-off"), QLatin1String(c.electrodes)}));
        Receiver rx(FrameVariant::Tilde);
        rx.feed(generate(sim, 10).bytes);
        EXPECT_EQ(rx.status.statusA, c.statusA) << c.electrodes;
        EXPECT_EQ(rx.status.statusB & 0xC0, c.statusBElectrodes) << c.electrodes;
        EXPECT_EQ(rx.status.gainCode(), 1) << c.electrodes;
    }
}

TEST(Devsim, CommandLineErrorsAreRefused)
{
    const QStringList bad[] = {
        {"--hr", "20"},
        {"--hr", "abc"},
        {"--hr"},
        {"--qt", "650", "--hr", "120"},
        {"--st-mv", "0.1", "--st-leads", "aVR"},
        {"--lead-off", "RL"},
        {"--drop-rate", "1.5"},
        {"--gain", "7"},
        {"--raw-out", "x.bin"},
        {"--tilde=1"},
        {"--frobnicate"},
    };
    for (const QStringList& args : bad) {
        SimOptions options;
        QString error;
        EXPECT_FALSE(parseSimOptions(args, options, error)) << args.join(' ').toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    const SimOptions good =
        optionsFrom({"--hr=80", "--tilde", "--st-mv", "0.2", "--seconds", "3", "--raw-out", "s.bin"});
    EXPECT_EQ(good.ecg.heartRate, 80.0);
    EXPECT_EQ(good.variant, FrameVariant::Tilde);
    EXPECT_EQ(good.ecg.stLeads, 0x3F << leadIndex(V1)); // precordial leads unless chosen
    EXPECT_EQ(good.rawOut, QStringLiteral("s.bin"));
}

// The real program over a real pseudo-terminal: start, identification, frames, a gain command.
TEST(DevsimTerminal, AnswersStartAndStreamsOverAPseudoTerminal)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("ecg"));
    QProcess sim;
    sim.start(QStringLiteral(QUORVEX_DEVSIM_EXE),
              {QStringLiteral("--link"), link, QStringLiteral("--seed"), QStringLiteral("7")});
    ASSERT_TRUE(sim.waitForStarted(5000));
    ASSERT_TRUE(sim.waitForReadyRead(10000)) << sim.readAllStandardError().toStdString();
    const QString slave = QString::fromLocal8Bit(sim.readLine()).trimmed();
    EXPECT_TRUE(slave.startsWith(QStringLiteral("/dev/"))) << slave.toStdString();
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), slave);

    const int fd = ::open(QFile::encodeName(link).constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios tio{};
    ASSERT_EQ(::tcgetattr(fd, &tio), 0);
    ::cfmakeraw(&tio);
    ASSERT_EQ(::tcsetattr(fd, TCSANOW, &tio), 0);
    ::tcflush(fd, TCIOFLUSH);
    ASSERT_EQ(::write(fd, kStart, 4), 4);

    // Reads until the condition holds or ten seconds pass.
    std::vector<std::uint8_t> received;
    auto readUntil = [&](auto done) {
        for (int round = 0; round < 1000 && !done(); ++round) {
            pollfd pfd{fd, POLLIN, 0};
            if (::poll(&pfd, 1, 10) > 0) {
                std::uint8_t buffer[512];
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0)
                    received.insert(received.end(), buffer, buffer + n);
            }
        }
        return done();
    };
    const std::string ident(DeviceSimulator::kIdentification, sizeof DeviceSimulator::kIdentification);
    ASSERT_TRUE(readUntil([&] { return received.size() >= ident.size() + 100 * 20; }));
    ASSERT_EQ(std::string(received.begin(), received.begin() + ident.size()), ident);

    Receiver rx(FrameVariant::Colon);
    rx.feed(std::vector<std::uint8_t>(received.begin() + ident.size(), received.end()));
    EXPECT_GE(rx.samples.count(), 50);
    EXPECT_EQ(rx.status.gainCode(), 1);

    const std::uint8_t gain[] = {0x1B, 'G', 0, '0'};
    ASSERT_EQ(::write(fd, gain, 4), 4);
    received.clear();
    EXPECT_TRUE(readUntil([&] {
        rx.feed(received);
        received.clear();
        return rx.status.gainCode() == 0;
    }));
    ASSERT_EQ(::write(fd, kStop, 4), 4);
    ::close(fd);

    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink()); // removed at exit
}

} // namespace
} // namespace quorvex
