/*
 * Checks the device simulator from the outside in. Its frames pass through the program's own
 * decoder and sample store. Its signal is measured for the limb-lead relations, rate, axis, ST
 * shift, lead-off, interference and premature beats. Seeded runs are pinned by digest, and its
 * command handling is driven byte by byte. The last tests start the built executable, checking its
 * help, its error messages with exit code 2, the truth file it writes, and a session over a
 * pseudo-terminal. Most signal tests compare two runs from the same seed that differ in one
 * option, so every changed sample is traced to that option.
 */
#include "acquisition/devicecommand.h"
#include "acquisition/framedecoder.h"
#include "capture/leadsamples.h"
#include "devsim/devicesimulator.h"
#include "devsim_support.h"

#include <QCryptographicHash>
#include <QFile>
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

// The program's own receiving path: receive ring, history ring and decoder.
struct Receiver
{
    LeadSamples samples;
    DeviceStatus status;
    // Declared after samples and status, which it is given by reference: members are built in
    // declaration order, so both exist when the decoder receives them.
    FrameDecoder decoder{samples, status};

    explicit Receiver(FrameVariant variant)
    {
        decoder.setVariant(variant);
        // The decoder gets its variant and is linked to the sample store before both rings are
        // reset for a fresh acquisition.
        samples.setDecoder(&decoder);
        samples.resetForAcquisition();
        samples.resetReceiveRing();
    }
    void feed(const std::vector<std::uint8_t>& bytes)
    {
        // Hands the bytes over in pieces of 1000, draining after each, so a frame straddling two
        // pieces must be reassembled; 2500 bytes go in as 1000, 1000 and 500.
        for (std::size_t at = 0; at < bytes.size(); at += 1000) {
            samples.appendReceived(bytes.data() + at, std::min<std::size_t>(1000, bytes.size() - at));
            samples.drainAll();
        }
    }
};

int centred(const FrameContent& f, Lead lead)
{
    // Samples run from 0 to 1023, so subtracting 512 puts mid-scale at zero and gives signed
    // deflections.
    return f.samples[lead] - 512;
}

// R peaks: local maxima of a signal above half its highest value, at least 250 ms apart.
std::vector<int> peaks(const std::vector<double>& signal)
{
    const double top = *std::max_element(signal.begin(), signal.end());
    std::vector<int> found;
    for (int i = 1; i + 1 < int(signal.size()); ++i) {
        // The first and last samples are never candidates. Equal neighbours pass, so on a flat top
        // the first sample of the plateau is taken.
        if (signal[i] < top / 2 || signal[i] < signal[i - 1] || signal[i] < signal[i + 1])
            continue;
        // Within 60 frames of the last peak kept, the higher one wins and the window moves with
        // it. Candidates at 100 and 140 with values 5 and 7 leave 140, and a candidate at 190 is
        // then judged against 140.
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
    // Five seconds, long enough for the fault rates of the faulty cases to fire.
    const Stream run = generate(sim, 5 * kSamplesPerSecond);

    const FrameEncoder encoder(c.variant);
    std::vector<FrameContent> expected;
    int faulty = 0;
    for (const GeneratedFrame& f : run.frames) {
        // A frame both dropped and corrupted counts once.
        faulty += f.dropped || f.corrupted;
        if (f.dropped || f.corrupted)
            continue;
        const auto body = encoder.body(f.content);
        // The body is encoded with the same variant as the run, so the search sees the very bytes
        // that were sent.
        if (c.variant == FrameVariant::Colon && std::find(body.begin(), body.end(), 0x3A) != body.end())
            continue;
        expected.push_back(f.content);
    }
    if (c.dropRate + c.corruptRate > 0) {
        // Without this, a fault rate that never fired would leave the faulty cases testing
        // nothing.
        EXPECT_GT(faulty, 0);
    }
    if (c.variant == FrameVariant::Tilde) {
        // With tilde framing no intact frame may go missing: each generated frame is either
        // expected or faulty.
        EXPECT_EQ(int(expected.size()) + faulty, int(run.frames.size()));
    }

    Receiver rx(c.variant);
    rx.feed(run.bytes);
    // An ASSERT inside the lambda returns only from the lambda, so a mismatch in the live stage
    // still lets the rebuilt stage run and report.
    auto check = [&](const char* stage) {
        ASSERT_EQ(rx.samples.count(), int(expected.size())) << stage;
        for (int i = 0; i < rx.samples.count(); ++i)
            for (int k = 0; k < kLeadCount; ++k)
                ASSERT_EQ(rx.samples.sample(k, i), expected[i].samples[k])
                    << stage << " frame " << i << " lead " << k;
    };
    check("live");
    // The samples rebuilt from the history ring must match the live ones frame for frame.
    rx.samples.rebuildFromHistory();
    check("rebuilt");
}

// The last argument turns each case's name into the test's suffix.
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
            // D3 must equal D2 minus D1 exactly. The augmented leads involve halves and may round
            // by one count. This is checked at each of the three gains.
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
    // Thirty seconds; at 45 beats a minute that is about 22 R peaks, so the floor of ten below
    // means detection failed.
    const Stream run = generate(sim, 30 * kSamplesPerSecond);
    std::vector<double> d2;
    for (const GeneratedFrame& f : run.frames)
        d2.push_back(centred(f.content, D2));
    const std::vector<int> r = peaks(d2);
    ASSERT_GE(r.size(), 10u);
    // Mean RR in seconds is the span from first to last peak over the number of gaps. Eleven peaks
    // spanning 10 s give 1.0 s, and 60 / 1.0 gives 60 beats a minute, which must be within 3 of
    // the set rate.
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
    // The --gain option is set to 20 so that small net deflections still span many counts.
    const Stream run = generate(sim, 10 * kSamplesPerSecond);
    // Beats found on the sum of all independent leads, so any axis shows them.
    std::vector<double> energy;
    for (const GeneratedFrame& f : run.frames) {
        // Absolute values of D1, D2 and V1 to V6 are summed, so a beat shows whichever way its QRS
        // points. The loop relies on V1 to V6 having consecutive indexes.
        double e = std::abs(centred(f.content, D1)) + std::abs(centred(f.content, D2));
        for (int k = leadIndex(V1); k <= leadIndex(V6); ++k)
            e += std::abs(centred(f.content, leadAt(k)));
        energy.push_back(e);
    }
    double d1Net = 0, avfNet = 0;
    for (int r : peaks(energy)) {
        // Keeps r - 17 and r + 14 inside the run.
        if (r < 20 || r + 15 > int(run.frames.size()))
            continue;
        for (Lead lead : {D1, aVF}) {
            // Taken 17 frames before the peak, just outside the 14-frame window searched below.
            const int base = centred(run.frames[r - 17].content, lead); // PR segment
            int high = base, low = base;
            // The net deflection adds the rise above and the fall below that baseline. A high of
            // base+30 and a low of base-10 add 20.
            for (int i = r - 14; i <= r + 14; ++i) {
                high = std::max(high, centred(run.frames[i].content, lead));
                low = std::min(low, centred(run.frames[i].content, lead));
            }
            (lead == D1 ? d1Net : avfNet) += (high - base) + (low - base);
        }
    }
    // atan2 of aVF over D1 gives the frontal axis in degrees; equal nets give 45.
    const double axis = std::atan2(avfNet, d1Net) * 180.0 / std::numbers::pi;
    // remainder folds the difference into -180 to 180, so a measured -175 against a set 170 counts
    // as 15 degrees off.
    EXPECT_LT(std::abs(std::remainder(axis - GetParam(), 360.0)), 10.0) << "axis " << axis;
}

INSTANTIATE_TEST_SUITE_P(Axes, DevsimAxis, ::testing::Values(-45, 0, 60, 100, 170));

TEST(Devsim, StShiftMovesOnlyTheChosenLeads)
{
    const QStringList base = {QStringLiteral("--seed"), QStringLiteral("3")};
    DeviceSimulator plain(optionsFrom(base));
    // Both runs use the same seed, so they share every sample except where the ST option acts.
    DeviceSimulator shifted(optionsFrom(base + QStringList{"--st-mv", "0.2", "--st-leads", "V2"}));
    const Stream a = generate(plain, 5 * kSamplesPerSecond);
    const Stream b = generate(shifted, 5 * kSamplesPerSecond);
    int maxShift = 0;
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        const int diff = b.frames[i].content.samples[V2] - a.frames[i].content.samples[V2];
        // V2 may sit one count lower through rounding, but it is never pulled down further.
        EXPECT_GE(diff, -1);
        maxShift = std::max(maxShift, diff);
        EXPECT_EQ(b.frames[i].content.samples[D1], a.frames[i].content.samples[D1]);
        EXPECT_EQ(b.frames[i].content.samples[V5], a.frames[i].content.samples[V5]);
    }
    EXPECT_NEAR(maxShift, 20, 1); // 0.2 mV at 10 mm/mV
}

// Runs made with the options of earlier versions give, frame for frame and row for row, the
// stream and truth they always gave: exams and scores recorded from them stay reproducible.
struct KeptRunCase
{
    const char* name;
    QStringList args;
    const char* sha256; // of the stream's bytes followed by the truth file
};

// Lets gtest name the case instead of dumping its fields.
void PrintTo(const KeptRunCase& c, std::ostream* os)
{
    *os << c.name;
}

class DevsimKeptRuns : public ::testing::TestWithParam<KeptRunCase>
{};

TEST_P(DevsimKeptRuns, StreamAndTruthAreTheOnesOfEarlierVersions)
{
    const KeptRunCase& c = GetParam();
    SimOptions options = optionsFrom(c.args);
    DeviceSimulator sim(options);
    sim.recordTruth();
    // The digests cover exactly 20 seconds with truth recording on from the first frame, so
    // changing either setting changes every expected value.
    const Stream run = generate(sim, 20 * kSamplesPerSecond);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(
        QByteArrayView(reinterpret_cast<const char*>(run.bytes.data()), qsizetype(run.bytes.size())));
    // The truth file is hashed after the stream's bytes; the order is part of the digest.
    hash.addData(sim.truthCsv());
    EXPECT_EQ(hash.result().toHex(), QByteArray(c.sha256));
}

INSTANTIATE_TEST_SUITE_P(
    Options, DevsimKeptRuns,
    ::testing::Values(KeptRunCase{"defaults",
                                  {"--seed", "1"},
                                  "0aab240340da6562d1ad6046bc7b33249dd726e45e2b0e1d8e643778a2bec29f"},
                      KeptRunCase{"slow_noisy",
                                  {"--hr", "50", "--seed", "3", "--noise", "--emg", "--mains", "60"},
                                  "411a339296cdb5c8c5fd8bd5023039b12d7f2218bcf9a3e075da4accbd8430c6"},
                      KeptRunCase{"fast_ectopic_axes_qt",
                                  {"--hr", "150", "--ectopic", "0.3", "--seed", "9", "--axis", "-30",
                                   "--t-axis", "100", "--qt", "300"},
                                  "88b571d2825afca75b99c9ec42b1ddf4ef2ec960a41c54018041428277fc88ec"},
                      KeptRunCase{"st_faults_tilde",
                                  {"--hr", "80", "--st-mv", "0.2", "--st-leads", "D1,V5", "--tilde", "--gain",
                                   "20", "--lead-off", "V2", "--drop-rate", "0.1", "--corrupt-rate", "0.05",
                                   "--mains", "50", "--noise"},
                                  "c36d48eac7ae7b94bca201bcbb268be92d020db4d396ef9ec3f5aff3febf9be8"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Devsim, SameSeedSameStreamOtherSeedOtherStream)
{
    auto bytes = [](const char* seed) {
        DeviceSimulator sim(
            optionsFrom({QStringLiteral("--noise"), QStringLiteral("--seed"), QLatin1String(seed)}));
        return generate(sim, 2 * kSamplesPerSecond).bytes;
    };
    // Two simulators built from the same seed must give identical bytes, and a neighbouring seed
    // must not.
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
    // Each first cut and every third second cut split the stream into three receive calls, some of
    // them empty, so each command is also seen broken across calls.
    for (std::size_t cut1 = 0; cut1 <= stream.size(); ++cut1) {
        for (std::size_t cut2 = cut1; cut2 <= stream.size(); cut2 += 3) {
            DeviceSimulator sim(SimOptions{});
            sim.receive(stream.data(), cut1);
            sim.receive(stream.data() + cut1, cut2 - cut1);
            sim.receive(stream.data() + cut2, stream.size() - cut2);
            ASSERT_TRUE(sim.streaming()) << cut1 << "," << cut2;
            // The gain stays 2 because the later gain 9 and the gain 0 with a wrong terminator are
            // both ignored.
            ASSERT_EQ(sim.gainIndex(), 2);
            ASSERT_EQ(sim.filterMask(), 5);
            ASSERT_EQ(std::string(reinterpret_cast<const char*>(sim.reply()), sim.replySize()), ident);
        }
    }
    DeviceSimulator sim(SimOptions{});
    sim.receive(kStart, 4);
    sim.receive(kStop, 4);
    // A start followed by a stop leaves the simulator idle.
    EXPECT_FALSE(sim.streaming());
}

TEST(Devsim, SilentDeviceNeverAnswers)
{
    SimOptions options;
    options.silent = true;
    DeviceSimulator sim(options);
    sim.receive(kStart, 4);
    EXPECT_FALSE(sim.streaming());
    // Silent means the start command neither starts streaming nor queues any reply.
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
    // Gain codes 0, 1 and 2 give half, equal and double the reference amplitude; any nonzero
    // filter mask must show as filter on.
    const Case cases[] = {{0, 0, 0.5, false}, {1, 4, 1.0, true}, {2, 1, 2.0, true}};
    auto peakToPeak = [](const Stream& run) {
        // Starts at the opposite ends of the range, so the first frame sets both.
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
        // The commands go in before any frame is generated, so the whole run uses the new gain and
        // filter.
        sim.receive(commands, sizeof commands);
        const Stream run = generate(sim, 3 * kSamplesPerSecond);
        // Allows 3% of the expected ratio: for code 2, from 1.94 to 2.06.
        EXPECT_NEAR(peakToPeak(run) / referencePtp, c.amplitudeRatio, 0.03 * c.amplitudeRatio);
        Receiver rx(FrameVariant::Colon);
        rx.feed(run.bytes);
        EXPECT_EQ(rx.status.gainCode(), c.gain);
        EXPECT_EQ(rx.status.filterOn(), c.filterOn);
    }
}

// The bits of the leads named in a list such as "D1,aVR,V3".
std::uint16_t leadMask(const char* list)
{
    std::uint16_t mask = 0;
    // Names are compared exactly with kLeadNames, so an unknown name adds no bit and an empty list
    // gives 0. Bit k is lead index k.
    for (const QString& name : QString::fromLatin1(list).split(QLatin1Char(','), Qt::SkipEmptyParts))
        for (int k = 0; k < kLeadCount; ++k)
            if (name == QLatin1String(kLeadNames[k].data(), qsizetype(kLeadNames[k].size())))
                mask |= std::uint16_t(1u << k);
    return mask;
}

// An electrode without contact sets its status bit, and every lead that uses it sits at a rail
// while the others go on showing the heart exactly as before.
TEST(Devsim, LeadOffElectrodesSetTheirBitsAndTakeTheirLeadsToARail)
{
    struct Case
    {
        const char* electrodes;
        std::uint8_t statusA;
        std::uint8_t statusBElectrodes;
        const char* intactLeads;
    };
    // RA, LA, LL and V1 to V4 fill the seven low bits of statusA, and V5 and V6 the top two of
    // statusB. Lower-case names are accepted too. With RA off only D3, which uses LA and LL, stays
    // intact; with LL off only D1 does.
    const Case cases[] = {
        {"RA", 0x40, 0x00, "D3"},
        {"LL", 0x10, 0x00, "D1"},
        {"LA,LL", 0x30, 0x00, ""},
        {"V3", 0x02, 0x00, "D1,D2,D3,aVR,aVL,aVF,V1,V2,V4,V5,V6"},
        {"V4,V5,V6", 0x01, 0xC0, "D1,D2,D3,aVR,aVL,aVF,V1,V2,V3"},
        {"ra,la,ll,v1,v2,v3,v4,v5,v6", 0x7F, 0xC0, ""},
    };
    const QStringList base = {QStringLiteral("--tilde"), QStringLiteral("--noise"), QStringLiteral("--seed"),
                              QStringLiteral("9")};
    // The same seed with every electrode in contact is the reference for the intact leads.
    DeviceSimulator plainSim(optionsFrom(base));
    const Stream plain = generate(plainSim, 3 * kSamplesPerSecond);
    for (const Case& c : cases) {
        DeviceSimulator sim(
            optionsFrom(base + QStringList{QStringLiteral("--lead-off"), QLatin1String(c.electrodes)}));
        const Stream run = generate(sim, 3 * kSamplesPerSecond);
        Receiver rx(FrameVariant::Tilde);
        rx.feed(run.bytes);
        EXPECT_EQ(rx.status.statusA, c.statusA) << c.electrodes;
        EXPECT_EQ(rx.status.statusB & 0xC0, c.statusBElectrodes) << c.electrodes;
        // Lead-off leaves the gain at its default code 1.
        EXPECT_EQ(rx.status.gainCode(), 1) << c.electrodes;
        const std::uint16_t intact = leadMask(c.intactLeads);
        for (int k = 0; k < kLeadCount; ++k) {
            bool same = true, atRail = true;
            for (std::size_t i = 0; i < run.frames.size(); ++i) {
                const int v = run.frames[i].content.samples[k];
                same = same && v == plain.frames[i].content.samples[k];
                // At a rail means every frame holds the first frame's value, and that value is 0
                // or 1023; a lead may not switch rails.
                atRail = atRail && (v == 0 || v == 1023) && v == run.frames[0].content.samples[k];
            }
            if (intact & (1u << k)) {
                EXPECT_TRUE(same) << c.electrodes << ": " << kLeadNames[k] << " should be untouched";
            } else {
                EXPECT_TRUE(atRail) << c.electrodes << ": " << kLeadNames[k] << " should sit at a rail";
            }
        }
    }
}

// Noise and faults come from streams of their own: with them the heart is drawn exactly as
// without, the same truth and, in the leads they leave alone, the same samples.
TEST(Devsim, NoiseAndFaultsNeverChangeTheHeart)
{
    struct Case
    {
        QStringList args;
        const char* sameLeads;
    };
    // Drop and corrupt rates leave every sample as drawn, and a V2 lead-off changes only V2. The
    // last case adds noise to all twelve leads, so its empty list demands a difference in each.
    const Case cases[] = {
        {{"--drop-rate", "0.3", "--corrupt-rate", "0.3"}, "D1,D2,D3,aVR,aVL,aVF,V1,V2,V3,V4,V5,V6"},
        {{"--lead-off", "V2"}, "D1,D2,D3,aVR,aVL,aVF,V1,V3,V4,V5,V6"},
        {{"--noise", "--emg", "--mains", "50", "--lead-off", "LA", "--drop-rate", "0.1"}, ""},
    };
    const QStringList base = {QStringLiteral("--seed"), QStringLiteral("21"), QStringLiteral("--ectopic"),
                              QStringLiteral("0.2")};
    DeviceSimulator plainSim(optionsFrom(base));
    plainSim.recordTruth();
    const Stream plain = generate(plainSim, 20 * kSamplesPerSecond);
    for (const Case& c : cases) {
        const std::string name = c.args.join(' ').toStdString();
        DeviceSimulator sim(optionsFrom(base + c.args));
        sim.recordTruth();
        const Stream run = generate(sim, 20 * kSamplesPerSecond);
        // Identical truth means every beat falls on the same frames whatever interference is
        // added.
        EXPECT_EQ(sim.truthCsv(), plainSim.truthCsv()) << name;
        const std::uint16_t same = leadMask(c.sameLeads);
        for (int k = 0; k < kLeadCount; ++k) {
            int differing = 0;
            for (std::size_t i = 0; i < run.frames.size(); ++i)
                differing += run.frames[i].content.samples[k] != plain.frames[i].content.samples[k];
            if (same & (1u << k)) {
                EXPECT_EQ(differing, 0) << name << ": " << kLeadNames[k];
            } else {
                // A lead missing from the list must differ in at least one frame.
                EXPECT_GT(differing, 0) << name << ": " << kLeadNames[k];
            }
        }
    }
}

// What each kind of interference adds to D1 (RA to LA), and what the filter command leaves of it.
struct FilterCase
{
    const char* name;
    QStringList args;
    std::uint8_t filterMask;
    double minRmsMv; // of the difference from the same heart without interference
    double maxRmsMv;
    int mainsHz; // where the difference must lie, 0 anywhere
};

void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.name;
}

class DevsimFilters : public ::testing::TestWithParam<FilterCase>
{};

TEST_P(DevsimFilters, FilterCommandRemovesWhatItFilters)
{
    const FilterCase& c = GetParam();
    const QStringList base = {QStringLiteral("--seed"), QStringLiteral("5"), QStringLiteral("--gain"),
                              QStringLiteral("20")};
    // Both runs get the same seed and the same filter command, so their difference is the
    // interference the filter leaves.
    auto run = [&](const QStringList& args) {
        DeviceSimulator sim(optionsFrom(base + args));
        const std::uint8_t filter[] = {0x1B, 'F', c.filterMask, '0'};
        sim.receive(filter, sizeof filter);
        return generate(sim, 10 * kSamplesPerSecond);
    };
    const Stream plain = run({});
    const Stream noisy = run(c.args);
    std::vector<double> diff;
    for (std::size_t i = 0; i < plain.frames.size(); ++i)
        diff.push_back((noisy.frames[i].content.samples[D1] - plain.frames[i].content.samples[D1]) / 200.0);
    double power = 0;
    for (double d : diff)
        power += d * d;
    const double rms = std::sqrt(power / diff.size());
    EXPECT_GE(rms, c.minRmsMv);
    EXPECT_LE(rms, c.maxRmsMv);
    if (c.mainsHz) {
        // All of it a sine at the mains frequency: the rest after fitting one is rounding.
        double re = 0, im = 0;
        for (std::size_t i = 0; i < diff.size(); ++i) {
            const double phase = 2.0 * std::numbers::pi * c.mainsHz * double(i) / kSamplesPerSecond;
            re += diff[i] * std::cos(phase);
            im += diff[i] * std::sin(phase);
        }
        // One DFT bin at the mains frequency: 2|X|/N is the amplitude of that sine. A pure sine's
        // rms is its amplitude over the square root of 2, so an amplitude of 0.2 mV must give an
        // rms within 0.01 of 0.141 mV.
        const double amplitude = 2.0 * std::hypot(re, im) / diff.size();
        EXPECT_NEAR(amplitude / std::numbers::sqrt2, rms, 0.01) << "amplitude " << amplitude;
    }
    Receiver rx(FrameVariant::Colon);
    rx.feed(noisy.bytes);
    // The filter must show as on in the decoded status exactly when the mask is nonzero.
    EXPECT_EQ(rx.status.filterOn(), c.filterMask != 0);
}

// Zero bounds demand that not one count differs. As these cases require, mask 1 removes 60 Hz
// mains but leaves 50 Hz, which takes mask 3. Mask 4 leaves mains whole but removes the random
// noise.
INSTANTIATE_TEST_SUITE_P(Interference, DevsimFilters,
                         ::testing::Values(FilterCase{"mains60", {"--mains", "60"}, 0, 0.08, 0.2, 60},
                                           FilterCase{"mains60_notch", {"--mains", "60"}, 1, 0, 0, 0},
                                           FilterCase{"mains60_lowpass", {"--mains", "60"}, 2, 0, 0, 0},
                                           FilterCase{
                                               "mains60_highpass", {"--mains", "60"}, 4, 0.08, 0.2, 60},
                                           FilterCase{"mains50_notch", {"--mains", "50"}, 1, 0.08, 0.2, 50},
                                           FilterCase{"mains50_lowpass", {"--mains", "50"}, 3, 0, 0, 0},
                                           FilterCase{"muscle", {"--emg"}, 0, 0.03, 0.06, 0},
                                           FilterCase{"muscle_lowpass", {"--emg"}, 2, 0, 0.02, 0},
                                           FilterCase{"noise", {"--noise"}, 0, 0.035, 0.15, 0},
                                           FilterCase{"noise_highpass", {"--noise"}, 4, 0, 0.02, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A premature ventricular beat: early, wide, without a P wave, never two in a row, and followed
// by a fully compensatory pause; the sinus rhythm around it is the one drawn without it.
TEST(Devsim, PrematureVentricularBeatsAreEarlyWideAndCompensated)
{
    const QStringList base = {QStringLiteral("--hr"), QStringLiteral("75"), QStringLiteral("--seed"),
                              QStringLiteral("12")};
    DeviceSimulator plainSim(optionsFrom(base));
    DeviceSimulator sim(optionsFrom(base + QStringList{QStringLiteral("--ectopic"), QStringLiteral("0.3")}));
    plainSim.recordTruth();
    sim.recordTruth();
    // A full minute at 75 beats a minute, so enough premature beats fall between the first and
    // last rows.
    const Stream plain = generate(plainSim, 60 * kSamplesPerSecond);
    const Stream run = generate(sim, 60 * kSamplesPerSecond);
    const std::vector<TruthRow> sinus = parseTruth(plainSim.truthCsv());
    const std::vector<TruthRow> rows = parseTruth(sim.truthCsv());
    // Each premature beat takes the place of one sinus beat, so both truths have as many rows.
    ASSERT_EQ(rows.size(), sinus.size());

    auto sinusWithR = [&](int r) {
        // Finds the sinus beat with the same R frame, or returns sinus.end() when there is none.
        return std::find_if(sinus.begin(), sinus.end(), [r](const TruthRow& s) { return s.r == r; });
    };
    int premature = 0;
    std::vector<std::pair<int, int>> changed; // frames where the stream may differ
    // The first and last rows are skipped, since each checked beat needs a neighbour on both
    // sides.
    for (std::size_t b = 1; b + 1 < rows.size(); ++b) {
        const TruthRow& row = rows[b];
        // A row with a P wave is sinus; a row without one is premature.
        if (row.pOn) {
            // A sinus beat exactly as without premature beats.
            const auto same = sinusWithR(row.r);
            ASSERT_NE(same, sinus.end()) << "beat " << row.beat;
            EXPECT_EQ(same->qrsOn, row.qrsOn);
            EXPECT_EQ(same->tEnd, row.tEnd);
            continue;
        }
        ++premature;
        const std::string beat = "beat " + std::to_string(row.beat);
        const TruthRow& before = rows[b - 1];
        const TruthRow& after = rows[b + 1];
        EXPECT_TRUE(before.pOn && after.pOn) << beat << ": two premature beats in a row";
        // Where the sinus beat it replaced would have been.
        const auto replaced = sinusWithR(before.r) + 1;
        ASSERT_LT(replaced + 1, sinus.end());
        // A compensatory pause means the beat after the premature one is the sinus beat two after
        // the one before, at the same R frame.
        EXPECT_EQ((replaced + 1)->r, after.r) << beat << ": pause not compensatory";
        // The coupling interval is at most 90% of the normal RR. With a sinus RR of 80 frames, the
        // premature R must come within 72 frames.
        EXPECT_LE(row.r - before.r, 0.9 * (replaced->r - before.r)) << beat << ": not premature";
        EXPECT_GT(row.qrsOn, before.tEnd) << beat << ": falls on the T wave before";
        EXPECT_GE(row.sEnd - row.qrsOn, 0.12 * kSamplesPerSecond) << beat << ": QRS not wide";
        EXPECT_LT(row.sEnd, row.tOn) << beat;
        // From its QRS onset to the next P onset, the stream may differ from the sinus run.
        changed.push_back({row.qrsOn, *after.pOn});
    }
    EXPECT_GE(premature, 5);
    EXPECT_LE(premature, 25);
    // Elsewhere the stream is the sinus one, sample for sample.
    for (std::size_t i = std::size_t(rows.front().tEnd); i < std::size_t(rows.back().pOn.value_or(0)); ++i) {
        const bool inside = std::any_of(changed.begin(), changed.end(), [i](const auto& span) {
            return int(i) >= span.first && int(i) < span.second;
        });
        if (!inside) {
            ASSERT_EQ(run.frames[i].content.samples, plain.frames[i].content.samples) << "frame " << i;
        }
    }
}

TEST(Devsim, CommandLineErrorsAreRefused)
{
    // Each set must be refused with a message. They cover values out of range, a value missing,
    // aVR as an ST lead, an unknown electrode, --raw-out without --seconds, a value on a flag and
    // an unknown option.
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

struct RunResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

RunResult runDevsim(const QStringList& args)
{
    QProcess sim;
    sim.start(QStringLiteral(QUORVEX_DEVSIM_EXE), args);
    EXPECT_TRUE(sim.waitForFinished(60000)) << args.join(' ').toStdString();
    // A crash or a kill gives -1 rather than an exit code.
    return {sim.exitStatus() == QProcess::NormalExit ? sim.exitCode() : -1,
            QString::fromLocal8Bit(sim.readAllStandardOutput()),
            QString::fromLocal8Bit(sim.readAllStandardError())};
}

TEST(DevsimCommandLine, HelpListsEveryOptionAndErrorsExitWithTwo)
{
    const RunResult help = runDevsim({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option :
         {"--link",      "--seconds",      "--tilde",    "--hr",      "--axis",  "--qt",
          "--st-mv",     "--st-leads",     "--noise",    "--seed",    "--gain",  "--lead-off",
          "--drop-rate", "--corrupt-rate", "--silent",   "--raw-out", "--help",  "--rhythm",
          "--rbbb",      "--lbbb",         "--av-block", "--pr",      "--paced", "--baseline-wander"})
        EXPECT_TRUE(help.out.contains(QLatin1String(option))) << option;

    struct Case
    {
        QStringList args;
        const char* message;
    };
    const Case cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate' (see --help)"},
        {{"stray"}, "unknown option 'stray' (see --help)"},
        {{"--hr"}, "--hr needs a value"},
        {{"--tilde=1"}, "--tilde takes no value"},
        {{"--hr", "20"}, "--hr: '20' is not a number from 30 to 200"},
        {{"--raw-out", "x.bin"}, "--raw-out needs --seconds N"},
        {{"--truth", "t.csv"}, "--truth needs --seconds N"},
        {{"--mains", "55"}, "--mains must be 50 or 60"},
        {{"--emg=1"}, "--emg takes no value"},
        {{"--ectopic", "1.5"}, "--ectopic: '1.5' is not a number from 0 to 1"},
        {{"--rhythm", "flutter"}, "--rhythm must be sinus or af"},
        {{"--rbbb", "--lbbb"}, "--rbbb and --lbbb exclude each other"},
        {{"--paced", "--rbbb"}, "--paced draws its own QRS: not with --rbbb"},
        {{"--rhythm", "af", "--av-block", "1"}, "--av-block needs P waves: there are none with --rhythm af"},
        {{"--paced", "--pr", "180"}, "--pr needs P waves: there are none with --paced"},
        {{"--av-block", "2"}, "--av-block must be 1 (first degree)"},
        {{"--av-block", "1", "--pr", "180"}, "--av-block 1 needs --pr over 200"},
        {{"--av-block", "1", "--hr", "180"},
         "PR too long for the heart rate: the P wave would fall into the QRS before"},
        {{"--rhythm", "af", "--hr", "200"},
         "QT too long for atrial fibrillation at this rate: the short beats would fall on the T waves"},
        {{"--baseline-wander", "4"}, "--baseline-wander: '4' is not a number from 0 to 3"},
        {{"--lbbb", "--hr", "190", "--ectopic", "0.1"},
         "no room for premature beats at this rate: they would fall on the T wave before"},
    };
    for (const Case& c : cases) {
        const RunResult run = runDevsim(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.message;
        // Each error is a single line on standard error after the quorvex-devsim: prefix, and
        // nothing goes to standard output.
        EXPECT_EQ(run.err.trimmed(), QStringLiteral("quorvex-devsim: ") + QLatin1String(c.message));
        EXPECT_TRUE(run.out.isEmpty());
    }
}

// The truth file counts every frame generated, dropped ones too: it is the same with and without
// lost frames, and lists the beats that lie wholly in the run.
TEST(DevsimCommandLine, TruthFileOfARunCountsEveryFrameGenerated)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList heart = {"--seed", "6", "--hr", "90", "--ectopic", "0.2", "--seconds", "20"};
    const QString stream = dir.filePath(QStringLiteral("stream.bin"));
    const QString truth = dir.filePath(QStringLiteral("truth.csv"));
    const RunResult run = runDevsim(
        heart + QStringList{"--tilde", "--drop-rate", "0.3", "--raw-out", stream, "--truth", truth});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QFile file(truth);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();

    DeviceSimulator sim(optionsFrom(heart));
    sim.recordTruth();
    generate(sim, 20 * kSamplesPerSecond);
    // Written by the program with drops, the truth equals that of an in-process run without them,
    // so dropped frames still count.
    EXPECT_EQ(written, sim.truthCsv());
    const std::vector<TruthRow> rows = parseTruth(written);
    // At 90 beats a minute, 20 s hold about 30 beats.
    ASSERT_GE(rows.size(), 28u);
    EXPECT_EQ(rows.front().beat, 1);
    EXPECT_EQ(rows.back().beat, int(rows.size()));
    // A premature beat has no P onset, so its QRS onset stands for the start of the beat.
    EXPECT_GE(rows.front().pOn.value_or(rows.front().qrsOn), 0);
    EXPECT_LT(rows.back().tEnd, 20 * kSamplesPerSecond);
    // Only a beat cut by the start or the end of the run is left out.
    EXPECT_LT(rows.front().pOn.value_or(rows.front().qrsOn), kSamplesPerSecond);
    EXPECT_GT(rows.back().tEnd, 18 * kSamplesPerSecond);

    Receiver rx(FrameVariant::Tilde);
    QFile raw(stream);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    rx.feed(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    // Fewer than 80% of 20 s of frames decode, so the drop rate really removed frames from the
    // stream.
    EXPECT_LT(rx.samples.count(), 20 * kSamplesPerSecond * 8 / 10); // many frames lost, none uncounted
}

// The real program over a real pseudo-terminal: start, identification, frames, a gain command.
TEST(DevsimTerminal, AnswersStartAndStreamsOverAPseudoTerminal)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("ecg"));
    const QString truth = dir.filePath(QStringLiteral("truth.csv"));
    QProcess sim;
    sim.start(QStringLiteral(QUORVEX_DEVSIM_EXE),
              {QStringLiteral("--link"), link, QStringLiteral("--seed"), QStringLiteral("7"),
               QStringLiteral("--seconds"), QStringLiteral("120"), QStringLiteral("--truth"), truth});
    ASSERT_TRUE(sim.waitForStarted(5000));
    ASSERT_TRUE(sim.waitForReadyRead(10000)) << sim.readAllStandardError().toStdString();
    // The program's first line of output is the slave path, and the link must point at it.
    const QString slave = QString::fromLocal8Bit(sim.readLine()).trimmed();
    EXPECT_TRUE(slave.startsWith(QStringLiteral("/dev/"))) << slave.toStdString();
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), slave);

    // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal.
    const int fd = ::open(QFile::encodeName(link).constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios tio{};
    ASSERT_EQ(::tcgetattr(fd, &tio), 0);
    ::cfmakeraw(&tio);
    // Raw mode is set before any byte is sent, so the terminal passes 0x1B and the frame bytes
    // through unaltered and unbuffered by lines.
    ASSERT_EQ(::tcsetattr(fd, TCSANOW, &tio), 0);
    ::tcflush(fd, TCIOFLUSH);
    // After the flush discards anything pending, the program's own start command opens the
    // session.
    ASSERT_EQ(::write(fd, kStart, 4), 4);

    // Reads until the condition holds or ten seconds pass.
    std::vector<std::uint8_t> received;
    auto readUntil = [&](auto done) {
        // Up to 1000 polls of 10 ms each, about ten seconds, stopping as soon as done holds; done
        // is asked once more for the result.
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
    // Waits for the identification plus at least 2000 further bytes of frames.
    ASSERT_TRUE(readUntil([&] { return received.size() >= ident.size() + 100 * 20; }));
    ASSERT_EQ(std::string(received.begin(), received.begin() + ident.size()), ident);

    Receiver rx(FrameVariant::Colon);
    rx.feed(std::vector<std::uint8_t>(received.begin() + ident.size(), received.end()));
    // At least 50 frames decoded, which leaves room for a partial frame at the end.
    EXPECT_GE(rx.samples.count(), 50);
    EXPECT_EQ(rx.status.gainCode(), 1);

    const std::uint8_t gain[] = {0x1B, 'G', 0, '0'};
    ASSERT_EQ(::write(fd, gain, 4), 4);
    received.clear();
    EXPECT_TRUE(readUntil([&] {
        // Each batch is fed once and then cleared, so the decoder sees every byte exactly once
        // until the status shows gain code 0.
        rx.feed(received);
        received.clear();
        return rx.status.gainCode() == 0;
    }));
    ASSERT_EQ(::write(fd, kStop, 4), 4);
    ::close(fd);

    // terminate asks the program to quit. It must still exit normally with 0, remove its link and
    // leave the truth of the frames it generated.
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink()); // removed at exit
    // Interrupted, it still leaves the truth of the frames it generated.
    QFile truthFile(truth);
    ASSERT_TRUE(truthFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(truthFile.readAll().startsWith("beat,p_on,p_end,qrs_on,s_end,t_on,t_end,r\n"));
}

} // namespace
} // namespace quorvex
